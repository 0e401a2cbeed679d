// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The table of download sites, loaded once at start from the sites file "Quorizer.ste" (concatenated
// 320-byte records, never written by the program) or made of one built-in site when the file is missing.

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>

// A length-prefixed string of at most Capacity 8-bit characters, as stored in the sites file.
template <int Capacity> struct ShortString {
    quint8 Length;
    char Chars[Capacity];

    // A length byte above the capacity reads as the capacity.
    QByteArray text() const {
        const int used = Length > Capacity ? Capacity : Length;
        return QByteArray(Chars, used);
    }

    // Cuts to the capacity; the bytes after the used length become zeros.
    void setText(const QByteArray& value) {
        const int used = value.size() > Capacity ? Capacity : static_cast<int>(value.size());
        Length = static_cast<quint8>(used);
        for (int i = 0; i < Capacity; ++i) {
            Chars[i] = i < used ? value[i] : '\0';
        }
    }
};

#pragma pack(push, 1)
struct SiteRecord {
    quint8 Ticked;
    quint8 Removed;
    ShortString<150> Host;
    ShortString<50> FileName;
    ShortString<100> Location;
    ShortString<10> Id;
    qint32 FileSize; // little-endian in the file
};
#pragma pack(pop)

static_assert(sizeof(SiteRecord) == 320);
static_assert(offsetof(SiteRecord, Ticked) == 0);
static_assert(offsetof(SiteRecord, Removed) == 1);
static_assert(offsetof(SiteRecord, Host) == 2);
static_assert(offsetof(SiteRecord, FileName) == 153);
static_assert(offsetof(SiteRecord, Location) == 204);
static_assert(offsetof(SiteRecord, Id) == 305);
static_assert(offsetof(SiteRecord, FileSize) == 316);

constexpr int MaxSites = 101;

struct TSiteTable {
    SiteRecord Records[MaxSites];
    qint32 Count;
};

// The process-wide table; positions 0 to Count-1 are in use, in file order.
extern TSiteTable SiteTable;

// The sites file, opened by its bare name in the working directory.
inline constexpr char SitesFileName[] = "Quorizer.ste";

// Fills the table from the sites file, or with the built-in site when there is none. A file of more
// than MaxSites records gives its first MaxSites. Raises EFOpenError "Cannot open file %s" and
// EReadError "Stream read error" (a partial record); the count is then 0.
void LoadSites();

// Position of the first record whose Id equals id exactly, or -1.
int FindSite(const QByteArray& id);

// "http://" + Host + "/" + FileName of the site, or an empty text for an unknown id.
QByteArray SiteUrl(const QByteArray& id);

// The expected size of the site's test file in bytes, or 0 for an unknown id.
qint32 SiteFileSize(const QByteArray& id);

// The built-in site that stands in when the sites file is missing.
SiteRecord BuiltInSite();

// Empties the table (all bytes zero, count 0).
void ResetSiteTableForTest();
