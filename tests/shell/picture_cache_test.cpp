// SPDX-License-Identifier: GPL-3.0-or-later
#include "look/Pictures.h"

#include "support/DBusMock.h" // waitUntil
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace {

// Checks that drawn pictures are kept in memory for one process and in a cache file for the next,
// and that an unusable file only costs new drawings. The fixture clears both stores around each
// test, and Pictures::ResetForTest stands in for a restart: it drops the pictures in memory and
// the drawing count but leaves the file. After it, DrawingsMade tells where pictures came from: 0
// means all were read from the file, 6 means every entry of startPictures was drawn. Images are
// compared as well, because the count alone would not reveal a wrong picture.
struct Wanted {
    QString path;
    QSize size;
};

// What a start of the main window asks for, and one picture at two sizes.
const std::vector<Wanted> startPictures = {
    {QString::fromLatin1(Pictures::Ras), {54, 43}},
    {QString::fromLatin1(Pictures::Instructions), {79, 93}},
    {QString::fromLatin1(Pictures::Program), {16, 16}},
    {QString::fromLatin1(Pictures::Program), {48, 48}},
    {Pictures::ToolbarPath(7), Pictures::ToolbarImageSize},
    {Pictures::SmilePath(0), Pictures::SmileImageSize},
};

// A square drawing of one colour on a clear background.
QByteArray squareSvg(const char* colour) {
    // The coloured square covers 5 to 15 of 20 units each way, so at 20 by 20 pixels the point
    // (10, 10) lies well inside it and has the pure colour.
    return QByteArray(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" viewBox=\"0 0 20 20\">"
               "<rect x=\"5\" y=\"5\" width=\"10\" height=\"10\" fill=\"") +
           colour + "\"/></svg>";
}

class PictureCacheTest : public ::testing::Test {
protected:
    // Clearing at both ends keeps a test independent of what ran before it and leaves no pictures
    // for the next. Both calls run while m_cwd exists, since members are built before the
    // constructor's body and destroyed after the destructor's.
    PictureCacheTest() { forget(); }
    ~PictureCacheTest() override { forget(); }

    // No picture in memory and no cache file: the state of a first start.
    static void forget() {
        Pictures::ResetForTest();
        QFile::remove(Pictures::CacheFile());
    }

    // The images come in the order of startPictures, so two results can be compared index by
    // index. They are turned into QImage because QPixmap has no comparison of its contents.
    static std::vector<QImage> drawAll() {
        std::vector<QImage> images;
        for (const Wanted& w : startPictures) {
            images.push_back(Pictures::Picture(w.path, w.size).toImage());
        }
        return images;
    }

    // A first start that draws and keeps everything it asks for; then the process forgets, as another
    // start would. Gives what the first start drew.
    static std::vector<QImage> firstStartThenAnother() {
        const std::vector<QImage> drawn = drawAll();
        // Saving has to come before the reset, which throws away the pictures in memory that the
        // file is made from.
        Pictures::SaveCache();
        Pictures::ResetForTest();
        return drawn;
    }

    TempCwd m_cwd;
};

TEST_F(PictureCacheTest, TheFileLiesInTheUsersCacheFolder) {
    const QString folder = qEnvironmentVariable("XDG_CACHE_HOME");
    // With an empty value QDir would mean the current folder, and the comparison below would say
    // nothing about the user's cache.
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(Pictures::CacheFile(), QDir(folder).filePath(QStringLiteral("Quorizer/pictures.cache")));
}

TEST_F(PictureCacheTest, APictureIsDrawnOncePerSizeInAProcess) {
    const QPixmap first = Pictures::Picture(Pictures::Ras, QSize(54, 43));
    const QPixmap again = Pictures::Picture(Pictures::Ras, QSize(54, 43));
    EXPECT_EQ(Pictures::DrawingsMade(), 1);
    EXPECT_EQ(again.toImage(), first.toImage());
    EXPECT_EQ(again.size(), QSize(54, 43));

    // The size is part of what identifies a kept picture: the same path at 27 by 21 raises the
    // count from 1 to 2 instead of scaling the first drawing.
    Pictures::Picture(Pictures::Ras, QSize(27, 21));
    EXPECT_EQ(Pictures::DrawingsMade(), 2);

    // A path that names no picture gives a clear picture of the size and draws nothing.
    const QImage none = Pictures::Picture(":/pictures/none.svg", QSize(10, 10)).toImage();
    EXPECT_EQ(none.size(), QSize(10, 10));
    for (int y = 0; y < none.height(); ++y) {
        for (int x = 0; x < none.width(); ++x) {
            EXPECT_EQ(qAlpha(none.pixel(x, y)), 0) << x << "," << y;
        }
    }
    EXPECT_EQ(Pictures::DrawingsMade(), 2);
}

TEST_F(PictureCacheTest, ALaterStartFindsThePicturesDrawnBefore) {
    const std::vector<QImage> drawn = firstStartThenAnother();
    EXPECT_EQ(drawn.size(), startPictures.size());
    ASSERT_TRUE(QFileInfo::exists(Pictures::CacheFile()));

    const std::vector<QImage> found = drawAll();
    // The reset emptied the memory and the count, so 0 here means that all six pictures came from
    // the file.
    EXPECT_EQ(Pictures::DrawingsMade(), 0);
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i], drawn[i]) << startPictures[i].path.toStdString();
    }
    // Nothing new was drawn, so nothing is written.
    const QByteArray before = readFileBytes(Pictures::CacheFile());
    Pictures::SaveCache();
    EXPECT_EQ(readFileBytes(Pictures::CacheFile()), before);
}

TEST_F(PictureCacheTest, ADrawingThatChangedIsDrawnAfresh) {
    const QString svg = m_cwd.filePath(QStringLiteral("square.svg"));
    writeFileBytes(svg, squareSvg("#ff0000"));
    EXPECT_EQ(Pictures::Picture(svg, QSize(20, 20)).toImage().pixel(10, 10), qRgb(255, 0, 0));
    Pictures::SaveCache();
    Pictures::ResetForTest();

    // Path, picture size and even the length of the SVG text are the same as for the red square,
    // so none of these can reveal that the saved picture is out of date.
    writeFileBytes(svg, squareSvg("#0000ff"));
    EXPECT_EQ(Pictures::Picture(svg, QSize(20, 20)).toImage().pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(Pictures::DrawingsMade(), 1);
}

struct Damage {
    const char* name;
    // Takes the bytes of a sound cache file and gives the bytes to put in its place.
    std::function<QByteArray(const QByteArray&)> apply;
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

class DamagedCacheTest : public PictureCacheTest, public ::testing::WithParamInterface<Damage> {};

// A damaged file costs a drawing, never a wrong picture; the next save puts a sound file back.
TEST_P(DamagedCacheTest, IsIgnoredAndReplaced) {
    const std::vector<QImage> drawn = firstStartThenAnother();
    const QByteArray sound = readFileBytes(Pictures::CacheFile());
    ASSERT_FALSE(sound.isEmpty());
    writeFileBytes(Pictures::CacheFile(), GetParam().apply(sound));

    const std::vector<QImage> found = drawAll();
    // One damaged spot makes the whole file count for nothing: all six pictures are drawn again,
    // even when every entry is still intact, as with the trailing bytes.
    EXPECT_EQ(Pictures::DrawingsMade(), int(startPictures.size()));
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i], drawn[i]) << startPictures[i].path.toStdString();
    }

    Pictures::SaveCache();
    Pictures::ResetForTest();
    // No drawing after another reset proves that the save replaced the damaged file with a
    // complete one.
    drawAll();
    EXPECT_EQ(Pictures::DrawingsMade(), 0);
}

// Works on its own copy, so the caller's bytes stay as they were. XOR with a value other than zero
// always changes the byte, for example 0x36 becomes 0x63; the position must lie inside the array.
QByteArray flipped(QByteArray bytes, qsizetype at) {
    bytes[at] = char(bytes[at] ^ 0x55);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Cache, DamagedCacheTest,
                         ::testing::Values(Damage{"Empty",
                                                  [](const QByteArray&) {
                                                      return QByteArray();
                                                  }},
                                           Damage{"CutInHalf",
                                                  [](const QByteArray& b) {
                                                      return b.left(b.size() / 2);
                                                  }},
                                           Damage{"CutByOneByte",
                                                  [](const QByteArray& b) {
                                                      return b.chopped(1);
                                                  }},
                                           Damage{"TrailingBytes",
                                                  [](const QByteArray& b) {
                                                      // Everything before the addition is valid, so a
                                                      // reader that stops after the last entry without
                                                      // looking for the end would accept this file.
                                                      return b + "junk";
                                                  }},
                                           Damage{"ForeignMark",
                                                  [](const QByteArray& b) {
                                                      return flipped(b, 0);
                                                  }},
                                           // The first digit of the Qt version that drew the pictures.
                                           Damage{"OtherQtVersion",
                                                  [](const QByteArray& b) {
                                                      // The position depends on what the file holds before
                                                      // the version, so a change to that layout must move
                                                      // it too.
                                                      return flipped(b, 14);
                                                  }},
                                           Damage{"Garbage",
                                                  [](const QByteArray& b) {
                                                      // Keeps the length of the sound file, so a check of
                                                      // the length alone would not reject it.
                                                      return QByteArray(b.size(), '\xa5');
                                                  }}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(PictureCacheTest, AnUnwritableCacheFolderOnlyMeansDrawingAgain) {
    // A file where the program's cache folder should be.
    const QString folder = QFileInfo(Pictures::CacheFile()).absolutePath();
    QDir().mkpath(QFileInfo(folder).absolutePath());
    // An earlier test may have left the real folder here, and a file cannot take its name until it
    // is gone.
    QDir(folder).removeRecursively();
    writeFileBytes(folder, "not a folder");

    const std::vector<QImage> drawn = firstStartThenAnother();
    // The save inside firstStartThenAnother had nowhere to write; it must neither fail the start
    // nor replace the file in its way.
    EXPECT_TRUE(QFileInfo(folder).isFile());
    const std::vector<QImage> again = drawAll();
    EXPECT_EQ(Pictures::DrawingsMade(), int(startPictures.size()));
    EXPECT_EQ(again, drawn);
    // The fixture removes only the cache file itself, so this obstacle would otherwise stop later
    // tests from saving.
    QFile::remove(folder);
}

TEST_F(PictureCacheTest, IsWrittenByItselfOnceTheEventLoopRuns) {
    drawAll();
    // Drawing only schedules the save. Nothing has returned to the event loop yet, so the file
    // cannot be there; waitUntil then lets the loop run without any call to SaveCache.
    EXPECT_FALSE(QFileInfo::exists(Pictures::CacheFile()));
    ASSERT_TRUE(waitUntil([] { return QFileInfo::exists(Pictures::CacheFile()); }));
    Pictures::ResetForTest();
    drawAll();
    EXPECT_EQ(Pictures::DrawingsMade(), 0);
}

} // namespace
