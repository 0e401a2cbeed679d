// SPDX-License-Identifier: GPL-3.0-or-later
#include "look/About.h"
#include "look/Pictures.h"
#include "look/QuickHelp.h"
#include "look/Resources.h"
#include "support/Screenshot.h"

#include <QTextEdit>

namespace {

// Finds a descendant by object name at whatever depth. A miss is recorded as a non-fatal failure
// carrying the name, and the null pointer is still returned, so the calling test runs on with it.
QWidget* child(QWidget* parent, const char* name) {
    auto* found = parent->findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST(DialogScreenshot, AboutBox) {
    InitResources();
    TfmAbout about(nullptr);
    about.show();
    const QImage image = Screenshot::take(&about, "about.png");

    Screenshot::expectShowsPicture(image, &about, static_cast<QLabel*>(child(&about, "imgRAS")),
                                   Pictures::Picture(Pictures::Ras, QSize(54, 43)));
    // One pixel of exactly this red inside the label's area is enough, so the check proves the
    // text colour without depending on font or glyph shapes.
    EXPECT_GT(Screenshot::countColour(Screenshot::partOf(image, &about, child(&about, "lblVersion")),
                                      QColor(255, 0, 0)),
              0);
    EXPECT_GT(Screenshot::countColour(Screenshot::partOf(image, &about, child(&about, "lblWeb")),
                                      QColor(0, 0, 255)),
              0);
    Screenshot::expectTextsFit(&about);
}

TEST(DialogScreenshot, QuickHelp) {
    InitResources();
    TfmQuickHelp help(nullptr);
    help.show();
    const QImage image = Screenshot::take(&help, "quick-help.png");

    // The empty lines at the end of the text leave the box's silver showing at its bottom.
    QWidget* text = static_cast<QTextEdit*>(child(&help, "editAbout"))->viewport();
    // The point is in viewport coordinates, 10 pixels in from the left and 10 up from the bottom,
    // which keeps the edit's frame out of the sample.
    EXPECT_EQ(QColor(Screenshot::pixelOf(image, &help, text, QPoint(10, text->height() - 10))),
              QColor(192, 192, 192));
    Screenshot::expectTextsFit(&help);
}

} // namespace
