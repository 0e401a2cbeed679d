// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The maker's own addresses, in one place.

namespace Maker {

// The maker's web server: the host of the built-in download site and the name inside the HTTP agent.
inline constexpr char WebHost[] = "www.quorizer.com";

// The home page that every web command opens and the about box shows.
inline constexpr char HomePageUrl[] = "http://www.quorizer.com";

// The address shown by the main window's mail label, for ideas about a future version.
inline constexpr char IdeasAddress[] = "ideas@quorizer.com";

// The address of "Add More Sites...".
inline constexpr char SitesAddress[] = "sites@quorizer.com";

} // namespace Maker
