// curview-render --scale N: the picture N times as wide and high, each pixel
// of the screen a square of N by N, the rest of the run as without it; values
// that are no whole number from 1 to 8 refused with the usage line, status 1
// and no picture; curview itself refuses the option. Through curview-render
// run as its own process from a scratch directory.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "app/options.h"
#include "tests/support/run_in_child.h"
#include "tests/support/scratch_shell.h"
#include "tests/support/test_support.h"

namespace {

constexpr const char* RenderUsage = "Usage: curview-render [OPTION]... DATAFILE [KEY ...] -o OUT.png\n";

struct RgbPicture {
    bool Read = false;
    unsigned Width = 0, Height = 0;
    std::vector<uint8_t> Rgb;  // three bytes a pixel, row by row
};

RgbPicture ReadRgb(const std::string& path) {
    RgbPicture picture;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return picture;
    image.format = PNG_FORMAT_RGB;
    picture.Rgb.resize(PNG_IMAGE_SIZE(image));
    picture.Width = image.width;
    picture.Height = image.height;
    picture.Read = png_image_finish_read(&image, nullptr, picture.Rgb.data(), 0, nullptr) != 0;
    return picture;
}

}  // namespace

TEST(RenderScaleTest, EachPixelIsASquareOfTheScale) {
    const std::string data = SourcePath("examples/six_series.dat");
    ASSERT_EQ(RunShell("\"$R\" '" + data + "' F8 F7 -o one.png").Status, 0);
    const RgbPicture one = ReadRgb(ScratchDir() + "/one.png");
    ASSERT_TRUE(one.Read);
    ASSERT_EQ(one.Width, 640u);
    for (int scale : {1, 2, 3, 8}) {
        const std::string name = "scaled" + std::to_string(scale) + ".png";
        // The option in its two spellings.
        const std::string option = scale == 3 ? "--scale=3" : "--scale " + std::to_string(scale);
        const ShellResult run = RunShell("\"$R\" " + option + " '" + data + "' F8 F7 -o " + name);
        ASSERT_EQ(run.Status, 0) << scale << run.Error;
        EXPECT_EQ(run.Error, "") << scale;
        if (scale == 1) {
            EXPECT_TRUE(ReadFileBytes(ScratchDir() + "/" + name) == ReadFileBytes(ScratchDir() + "/one.png"));
        }
        const RgbPicture scaled = ReadRgb(ScratchDir() + "/" + name);
        ASSERT_TRUE(scaled.Read) << scale;
        ASSERT_EQ(scaled.Width, 640u * unsigned(scale));
        ASSERT_EQ(scaled.Height, 480u * unsigned(scale));
        size_t wrong = 0;
        for (unsigned y = 0; y < scaled.Height; ++y)
            for (unsigned x = 0; x < scaled.Width; ++x)
                wrong += std::memcmp(&scaled.Rgb[3 * (size_t(y) * scaled.Width + x)],
                                     &one.Rgb[3 * (size_t(y / unsigned(scale)) * 640 + x / unsigned(scale))], 3) != 0;
        EXPECT_EQ(wrong, 0u) << "pixels not in their square at scale " << scale;
    }
}

TEST(RenderScaleTest, AScaleThatIsNoWholeNumberFromOneToEightIsRefused) {
    const std::string data = SourcePath("examples/pump.dat");
    struct Case {
        const char* Words;    // the option as written on the command line
        const char* Message;  // the line before the usage line
    };
    const Case cases[] = {
        {"--scale 0", "curview-render: --scale takes a whole number from 1 to 8: '0'\n"},
        {"--scale 9", "curview-render: --scale takes a whole number from 1 to 8: '9'\n"},
        {"--scale two", "curview-render: --scale takes a whole number from 1 to 8: 'two'\n"},
        {"--scale 1.5", "curview-render: --scale takes a whole number from 1 to 8: '1.5'\n"},
        {"--scale 02", "curview-render: --scale takes a whole number from 1 to 8: '02'\n"},
        {"--scale +2", "curview-render: --scale takes a whole number from 1 to 8: '+2'\n"},
        {"--scale -2", "curview-render: --scale takes a whole number from 1 to 8: '-2'\n"},
        {"--scale 10", "curview-render: --scale takes a whole number from 1 to 8: '10'\n"},
        {"--scale ''", "curview-render: --scale takes a whole number from 1 to 8: ''\n"},
        {"--scale=", "curview-render: --scale takes a whole number from 1 to 8: ''\n"},
    };
    for (const Case& c : cases) {
        unlink((ScratchDir() + "/out.png").c_str());
        const ShellResult run = RunShell("\"$R\" " + std::string(c.Words) + " '" + data + "' -o out.png");
        EXPECT_EQ(run.Status, 1) << c.Words;
        EXPECT_EQ(run.Error, std::string(c.Message) + RenderUsage) << c.Words;
        EXPECT_EQ(run.Out, "") << c.Words;
        EXPECT_EQ(access((ScratchDir() + "/out.png").c_str(), F_OK), -1) << c.Words << ": a picture was written";
    }
    // The option at the end of the line, without its value.
    const ShellResult bare = RunShell("\"$R\" --scale");
    EXPECT_EQ(bare.Status, 1);
    EXPECT_EQ(bare.Error, std::string("curview-render: option needs a value: '--scale'\n") + RenderUsage);
}

TEST(RenderScaleTest, CurviewRefusesTheScale) {
    const ChildOutcome outcome = RunInChild([] {
        std::string program = "curview", option = "--scale", value = "2", file = "pump.dat";
        char* argv[] = {program.data(), option.data(), value.data(), file.data(), nullptr};
        std::printf("%d", ParseCommandLine(4, argv, ViewerProgram));
    });
    EXPECT_TRUE(outcome.Returned);
    EXPECT_EQ(outcome.Output, "1");
    EXPECT_EQ(outcome.Errors, "curview: --scale is refused: only curview-render writes a picture at a scale\n"
                              "Usage: curview [OPTION]... FILE\n");
}
