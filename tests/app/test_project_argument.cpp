// A project file handed over by a file manager opens its picture.

#include "app/CommandLine.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

TEST(ProjectArgument, AProjectOpensThePictureBesideIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto touch = [&](const char* Name) {
        QFile f(dir.filePath(QLatin1String(Name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    touch("shot.png");
    touch("shot.png.vtda");
    touch("orphan.jpg.vtda");
    touch("UPPER.PNG");
    touch("UPPER.PNG.VTDA");
    const auto p = [&](const char* Name) { return dir.filePath(QLatin1String(Name)); };
    const struct {
        QString Given;
        QString Opened;
    } cases[] = {
        {p("shot.png.vtda"), p("shot.png")},         // the picture of the project
        {p("UPPER.PNG.VTDA"), p("UPPER.PNG")},       // any case of the suffix
        {p("shot.png"), p("shot.png")},              // a picture stays
        {p("orphan.jpg.vtda"), p("orphan.jpg.vtda")}, // no picture: reported as it is
        {p(".vtda"), p(".vtda")},
        {QStringLiteral(".vtda"), QStringLiteral(".vtda")},
        {QString(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(PictureOfProject(c.Given), c.Opened) << c.Given.toStdString();
}

} // namespace
