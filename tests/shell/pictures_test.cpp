// SPDX-License-Identifier: GPL-3.0-or-later
#include "look/Resources.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Readable failure messages for the Qt geometry types.
void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << " x " << size.height();
}
// GoogleTest finds PrintTo through the namespace of its argument. The Qt types are global, so
// these overloads cannot move into the unnamed namespace below.
void PrintTo(const QRectF& rect, std::ostream* out) {
    *out << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height();
}

namespace {

struct PictureCase {
    QString path;
    QSize size;
};

// Gives 10 + 24 + 6 = 40 cases, each with the size its file must declare.
std::vector<PictureCase> listedPictures() {
    std::vector<PictureCase> cases = {
        {QStringLiteral(":/pictures/quorizer.svg"), {48, 48}},
        {QStringLiteral(":/pictures/tray.svg"), {22, 22}},
        {QStringLiteral(":/pictures/ras.svg"), {54, 43}},
        {QStringLiteral(":/pictures/instructions.svg"), {79, 93}},
        {QStringLiteral(":/pictures/config-sites.svg"), {38, 38}},
        {QStringLiteral(":/pictures/config-speed.svg"), {32, 32}},
        {QStringLiteral(":/pictures/config-proxy.svg"), {33, 33}},
        {QStringLiteral(":/pictures/groups.svg"), {38, 38}},
        {QStringLiteral(":/pictures/tweak.svg"), {32, 32}},
        {QStringLiteral(":/pictures/report-tip.svg"), {54, 43}},
    };
    // Toolbar numbers are padded to two digits, so 7 becomes 07.svg, while the smile files below
    // use the bare number.
    for (int i = 0; i < 24; ++i) {
        cases.push_back(
            {QStringLiteral(":/pictures/toolbar/%1.svg").arg(i, 2, 10, QLatin1Char('0')), {16, 16}});
    }
    for (int i = 0; i < 6; ++i) {
        cases.push_back({QStringLiteral(":/pictures/smile/%1.svg").arg(i), {54, 43}});
    }
    return cases;
}

struct Coverage {
    int opaque = 0;
    int clear = 0;
};

// Counts only fully opaque and fully clear pixels; half-transparent ones along smoothed edges fall
// into neither count, so the two need not add up to the whole area.
Coverage coverageOf(QSvgRenderer& renderer, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, which would spoil the count of clear ones.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Painting has to be finished before the pixels are read.
    painter.end();
    Coverage coverage;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            coverage.opaque += alpha == 255;
            coverage.clear += alpha == 0;
        }
    }
    return coverage;
}

} // namespace

// Every picture the windows ask for is compiled in, has the size its place on the window expects,
// draws something, and leaves its background clear so that it sits on any panel colour.
TEST(Pictures, EveryListedPictureIsAValidDrawingOfItsSize) {
    // Paths starting with :/ are found only once the resources are registered.
    InitResources();
    for (const PictureCase& c : listedPictures()) {
        SCOPED_TRACE(c.path.toStdString());
        if (!QFile::exists(c.path)) {
            // Records the failure without ending the test, so one missing picture does not hide
            // problems in those after it.
            ADD_FAILURE() << "not among the resources";
            continue;
        }
        QSvgRenderer renderer(c.path);
        if (!renderer.isValid()) {
            ADD_FAILURE() << "not a valid SVG drawing";
            continue;
        }
        EXPECT_EQ(renderer.defaultSize(), c.size);
        // The view box must start at the origin and match the size, so one drawing unit is one
        // pixel.
        EXPECT_EQ(renderer.viewBoxF(), QRectF(QPointF(0, 0), QSizeF(c.size)));
        const Coverage coverage = coverageOf(renderer, c.size);
        EXPECT_GT(coverage.opaque, 0);
        EXPECT_GT(coverage.clear, 0);
    }
}
