// Tag pairs of the picture buttons, their states and hover with the mouse capture.
#include <gtest/gtest.h>

#include "DashboardFixture.h"
#include "dashboard/modFunction_Dashboard.h"
#include "forms/Form.h"

namespace {

using modFunction::GetTagValue;

// Keys match without regard to case. The last pair is read even without its semicolon. A missing
// key or an empty tag gives an empty string.
TEST(TagPairs, ValueOfAKeyWithoutRegardToCaseEvenWithoutTheClosingSemicolon) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"Name=BBSZ;Status=2;", "status", "2"},
        {"Name=CX;Status=2", "Status", "2"},
        {"Name=CX;Status=2;", "Index", ""},
        {"Name=CX;Status=2;", "Name", "CX"},
        {"", "Name", ""},
    };
    for (const auto& [tag, key, value] : cases) EXPECT_EQ(GetTagValue(tag, key), value) << tag << " " << key;
}

// SetTagValue rewrites a value in place and keeps the pairs in their order, so changing Status
// twice restores the Tag exactly.
TEST(TagPairs, WritingAPairChangesOnlyItsValue) {
    forms::Label holder;
    holder.SetTag("Name=BBDL;Status=2;");
    modFunction::SetTagValue(holder, "Status", "1");
    EXPECT_EQ(holder.Tag(), "Name=BBDL;Status=1;");
    modFunction::SetTagValue(holder, "Status", "2");
    EXPECT_EQ(holder.Tag(), "Name=BBDL;Status=2;");
    modFunction::SetTagValue(holder, "Name", "CX");
    EXPECT_EQ(holder.Tag(), "Name=CX;Status=2;");
    modFunction::SetTagValue(holder, "Index", "4");
    EXPECT_EQ(holder.Tag(), "Name=CX;Status=2;Index=4;") << "a missing key is appended";
}

// Places one picture button alone on a form. The captured field takes the place of the dashboard's
// capture flag and is passed to the handler by reference.
class PictureButtons : public dashboardtest::DashboardTest {
protected:
    void SetUp() override {
        DashboardTest::SetUp();
        form.Move(0, 0, 6000, 4000);
        button.SetContainer(form);
        button.SetTag("Name=BBSZ;Status=2;");
        button.Move(300, 300, 930, 315);
        form.Show();
    }
    std::string Shown() const { return button.Picture().Source(); }
    forms::Form form;
    forms::PictureBox button;
    bool captured = false;
};

TEST_F(PictureButtons, HoverTakesTheCaptureAndLeavingShowsTheRestingState) {
    // The first move inside takes the mouse capture, so later moves outside still reach the button
    // and let it put its resting picture back.
    modFunction::PicButtonMouseMove(button, captured, 10, 10);
    EXPECT_EQ(Shown(), "BTN_BBSZ_3");
    EXPECT_TRUE(captured);
    EXPECT_EQ(win32::GetCapture(), button.hWnd());
    modFunction::PicButtonMouseMove(button, captured, 930, 315);  // on the edge: still inside
    EXPECT_EQ(Shown(), "BTN_BBSZ_3");
    // One unit outside the 930 x 315 button, the capture is released and the flag is cleared.
    modFunction::PicButtonMouseMove(button, captured, -1, 10);
    EXPECT_EQ(Shown(), "BTN_BBSZ_2");
    EXPECT_FALSE(captured);
    EXPECT_EQ(win32::GetCapture(), 0);

    // With Status 1 the resting picture becomes state 1; y = 400 is below the bottom of the
    // 315-high button.
    modFunction::SetTagValue(button, "Status", "1");
    modFunction::PicButtonMouseMove(button, captured, 10, 10);
    modFunction::PicButtonMouseMove(button, captured, 10, 400);
    EXPECT_EQ(Shown(), "BTN_BBSZ_1");
}

}  // namespace
