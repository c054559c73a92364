// A player whose progress does not reach the disk sees it: a band across the top of the picture
// while another copy holds the data folder (and while saves fail), none while all is well.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "platform/services/Files.h"
#include "support/Picture.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

namespace fs = std::filesystem;

bool IsNoticeBand(const Rgb& p) { return p.r > 110 && p.g < 60 && p.b < 60; }

TEST(SaveNotice, ShowsOnScreenOnlyWhileProgressIsNotSaved) {
    for (const bool otherCopy : {true, false}) {
        SCOPED_TRACE(otherCopy ? "another copy holds the folder" : "alone");
        TempDir dir;
        const fs::path data = dir.path() / "data";
        fs::create_directories(data);
        FolderLock other;
        std::string why;
        if (otherCopy) {
            ASSERT_TRUE(other.TryLock(data, &why)) << why;
        }
        const fs::path shot = dir.path() / "shot.png";
        ChildResult r = RunProgram(ROADSIDE_RUNNER,
                                   {"--headless", "--scene", "garage", "--data-dir", data.string(), "--screenshot",
                                    shot.string(), "--at-frame", "5"},
                                   dir.path());
        ASSERT_TRUE(r.exited && r.code == 0) << r.Describe();
        EXPECT_EQ(r.err.find("runs without saving") != std::string::npos, otherCopy) << r.err;
        const Picture picture = Picture::ReadPng(shot);
        int band = 0;
        for (float x : {0.02f, 0.3f, 0.7f, 0.98f}) band += IsNoticeBand(picture.At(Vec2(x * picture.width(), picture.height() - 3.0f)));
        EXPECT_EQ(band, otherCopy ? 4 : 0);
    }
}

}  // namespace
}  // namespace rs::testing
