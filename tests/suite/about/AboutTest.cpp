// The about box names the application and the suite's version.
#include "forms/FormsFixture.h"
#include "suite/about/About.h"
#include "support/FakeComponent.h"

namespace {

class AboutTest : public forms::test::FormsTest {};

// The about component reads Title from the application object it is shown with. The prompt is that
// title, a newline and the version line, in an information box titled "关于".
TEST_F(AboutTest, ShowsTheApplicationsTitle) {
    suite::about::Register();
    qavtest::FakeComponent app("Test.App");
    app->Returns("Title", "翎川QAV蓝版米德报表");
    forms::Script().Answer(forms::vbOK);
    com::CreateObject("QAVAboutLib.About").call("Show", app.object());
    ASSERT_EQ(forms::Script().Boxes().size(), 1u);
    EXPECT_EQ(forms::Script().Boxes()[0].prompt, "翎川QAV蓝版米德报表\n版本 1.0");
    EXPECT_EQ(forms::Script().Boxes()[0].title, "关于");
    EXPECT_EQ(forms::Script().Boxes()[0].icon, forms::vbInformation);
}

}  // namespace
