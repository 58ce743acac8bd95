// Pictures from resources and files, composed screenshots, run-time controls by ProgID and the application.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "FormsFixture.h"
#include "com/Registry.h"
#include "forms/Composition.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "runtime/Error.h"
#include "win32/Gdi.h"

namespace forms::test {
namespace {

// Runs f and returns the Number of the vb::Error it throws, or 0 when it returns normally; any
// other exception type escapes and fails the test.
int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const vb::Error& e) {
        return e.Number();
    }
    return 0;
}

TEST_F(FormsTest, PictureButtonBitmapsAndTheHandCursorComeFromTheResources) {
    // Three families times states 1 to 5 make fifteen names, such as "BTN_BBSZ_3"; each must be 62
    // x 21 pixels and report its exact name as Source().
    for (const char* family : {"CX", "BBSZ", "BBDL"})
        for (int state = 1; state <= 5; ++state) {
            std::string name = std::string("BTN_") + family + "_" + std::to_string(state);
            Picture p = LoadResPicture(name, vbResBitmap);
            EXPECT_EQ(p.PixelWidth(), 62) << name;
            EXPECT_EQ(p.PixelHeight(), 21) << name;
            EXPECT_EQ(p.Source(), name);
        }
    // The five looks differ, and the caption is drawn in.
    EXPECT_NE(LoadResPicture("BTN_BBSZ_1", vbResBitmap).Image(),
              LoadResPicture("BTN_BBSZ_2", vbResBitmap).Image());
    // The same state in two families must differ as well, so a look depends on the family and not
    // only on the state.
    EXPECT_NE(LoadResPicture("BTN_BBSZ_2", vbResBitmap).Image(),
              LoadResPicture("BTN_BBDL_2", vbResBitmap).Image());
    // A lower-case name must give a Picture equal to the upper-case one, so resource names are
    // looked up without regard to case.
    EXPECT_EQ(LoadResPicture("btn_cx_3", vbResBitmap), LoadResPicture("BTN_CX_3", vbResBitmap))
        << "one object per name";

    // Loaded as vbResCursor, the picture is of the Cursor kind and carries a hot spot, here x 6
    // and y 0.
    Picture hand = LoadResPicture("Hand", vbResCursor);
    EXPECT_EQ(hand.Type(), Picture::Kind::Cursor);
    EXPECT_EQ(hand.PixelWidth(), 32);
    EXPECT_EQ(hand.HotSpot(), (win32::POINT{6, 0}));
    EXPECT_EQ(LoadResPicture("DASH_LOGO", vbResBitmap).PixelWidth(), 392);
    // There are only five states, so state 6 throws error 326 rather than returning an empty
    // picture.
    EXPECT_EQ(ErrorOf([] { LoadResPicture("BTN_CX_6", vbResBitmap); }), 326);
}

TEST_F(FormsTest, LoadPictureReadsPngAndBitmapFilesAndRefusesOthers) {
    // One colour fills a 3 x 2 surface and a single pixel at (2, 1) differs, so the PNG round trip
    // checks both position and colour.
    win32::Surface s(3, 2, win32::RGB(1, 2, 3));
    s.SetPixel(2, 1, win32::RGB(200, 100, 50));
    s.WritePng(home_.path() / "a.png");
    EXPECT_EQ(LoadPicture(home_.path() / "a.png").Image(), s);

    // A 24-bit bottom-up bitmap of 2 x 2 pixels: rows padded to four bytes.
    std::vector<unsigned char> bmp = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                                      2,   0,   0,  0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 16, 0,
                                      0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
    // Each row holds 2 pixels x 3 bytes = 6 bytes, padded to 8, so 16 bytes of pixels; 54 + 16 =
    // 70 is the size in the header. Bytes go blue, green, red, so the first file row's 255, 0, 0
    // is RGB(0, 0, 255) at (0, 1).
    for (unsigned char b : {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0}) bmp.push_back(b);
    std::ofstream(home_.path() / "main_mird_3.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    Picture logo = LoadPicture(home_.path() / "main_mird_3.bmp");
    EXPECT_EQ(logo.Image().GetPixel(0, 1), win32::RGB(0, 0, 255))
        << "the first row in the file is the bottom";
    EXPECT_EQ(logo.Image().GetPixel(1, 0), win32::RGB(255, 255, 255));
    EXPECT_EQ(logo.Image().GetPixel(0, 0), win32::RGB(255, 0, 0));

    // The text has a .bmp name but is still refused, so the file is judged by its contents and not
    // by its extension.
    std::ofstream(home_.path() / "x.bmp") << "not a picture at all, not even close";
    EXPECT_EQ(ErrorOf([&] { LoadPicture(home_.path() / "x.bmp"); }), 481);
    // A missing file gives a different number (53) from an unreadable one (481).
    EXPECT_EQ(ErrorOf([&] { LoadPicture(home_.path() / "missing.bmp"); }), 53);
    // An empty path raises no error and gives a Picture that tests false.
    EXPECT_FALSE(LoadPicture(""));
}

// All positions are in twips, 15 to a pixel (3000 twips make 200 pixels), so Move(300, 300, 1500,
// 900) places the panel at (20, 20) with a size of 100 x 60 pixels.
class Painted final : public Form {
public:
    Painted() {
        SetBorderStyle(0);
        Move(0, 0, 3000, 1500);  // 200 x 100 pixels
        SetBackColor(win32::RGB(255, 255, 255));
        picFx.SetContainer(*this);
        picFx.Move(300, 300, 1500, 900);  // (20, 20) - (120, 80)
        picFx.SetBackColor(win32::RGB(228, 242, 255));
        // Inside the panel the label's Move(150, 150) is relative to the panel: 10 pixels in,
        // which is (30, 30) on the form.
        lblNoData.SetContainer(picFx);
        lblNoData.SetBackStyle(vbTransparent);
        lblNoData.SetForeColor(win32::RGB(90, 138, 205));
        lblNoData.SetAutoSize(true);
        lblNoData.SetCaption("No data");
        lblNoData.Move(150, 150);
        imgSet.SetContainer(*this);
        // 1950 and 150 twips are 130 and 10 pixels, so the image's top left corner is at (130,
        // 10).
        imgSet.Move(1950, 150);
        imgSet.SetPicture(LoadResPicture("BTN_BBSZ_2", vbResBitmap));
        txtValue.SetContainer(*this);
        // The text box covers 60 x 20 pixels from (130, 60).
        txtValue.Move(1950, 900, 900, 300);
        // The handler frees its brush and releases its DC before it returns, because the
        // composition test expects zero live GDI objects and DCs afterwards.
        OnPaint = [this] {
            // A frame one pixel outside the panel, drawn on the form, and a dotted line.
            win32::HDC dc = win32::GetDC(hWnd());
            win32::HBRUSH brush = win32::CreateSolidBrush(win32::RGB(165, 193, 216));
            // Right and bottom are exclusive, so the frame covers x 19 to 120 and y 19 to 80, one
            // pixel around the panel's 20 to 119 by 20 to 79.
            win32::FrameRect(dc, win32::RECT{19, 19, 121, 81}, brush);
            win32::DeleteObject(brush);
            win32::ReleaseDC(hWnd(), dc);
        };
    }
    PictureBox picFx;
    Label lblNoData;
    Image imgSet;
    TextBox txtValue;
};

TEST_F(FormsTest, ComposedWindowShowsPaintingPanelsTextAndPicturesAndWritesPng) {
    Painted f;
    f.Show();
    win32::Surface shot = Compose(f);
    ASSERT_EQ(shot.Width(), 200);
    EXPECT_EQ(shot.GetPixel(19, 19), win32::RGB(165, 193, 216)) << "painting on the form";
    EXPECT_EQ(shot.GetPixel(120, 50), win32::RGB(165, 193, 216));
    // (20, 20) lies inside the frame, so the panel's own background shows there and the form's
    // painting does not cover it.
    EXPECT_EQ(shot.GetPixel(20, 20), win32::RGB(228, 242, 255)) << "the panel's background";
    EXPECT_EQ(shot.GetPixel(5, 5), win32::RGB(255, 255, 255));
    // The label's text in its colour inside the panel, at (30, 30) on the form.
    int textPixels = 0;
    // Counts pixels of the label's colour in a 42 x 12 area at (30, 30). More than 20 shows that
    // text was drawn, whatever the font's exact shapes.
    for (int y = 30; y < 42; ++y)
        for (int x = 30; x < 72; ++x) textPixels += shot.GetPixel(x, y) == win32::RGB(90, 138, 205);
    EXPECT_GT(textPixels, 20);
    // The picture at (130, 10), exactly as the resource has it.
    const win32::Surface& bitmap = LoadResPicture("BTN_BBSZ_2", vbResBitmap).Image();
    // The bitmap is copied without scaling: form pixel (160, 13) equals bitmap pixel (30, 3).
    EXPECT_EQ(shot.GetPixel(130 + 30, 10 + 3), bitmap.GetPixel(30, 3));
    EXPECT_EQ(shot.GetPixel(130, 10), bitmap.GetPixel(0, 0));
    // The text box as a flat white box with a grey edge.
    EXPECT_EQ(shot.GetPixel(140, 65), win32::GetSysColor(win32::COLOR_WINDOW));
    EXPECT_EQ(shot.GetPixel(130, 60), win32::GetSysColor(win32::COLOR_BTNSHADOW));
    // Composing plus OnPaint must leave no GDI objects or DCs alive.
    EXPECT_EQ(win32::GdiObjectCount(), 0);
    EXPECT_EQ(win32::LiveDCCount(), 0);

    // The saved PNG must match the composed surface pixel for pixel.
    SaveImage(f, home_.path() / "shot.png");
    EXPECT_EQ(win32::Surface::ReadPng(home_.path() / "shot.png"), shot);
}

// Hosted can be reached by member name through com::Dispatch and can be sited as a control. It
// records its extender in Sited, the width in Resized, and the Show call in shown.
class Hosted final : public com::Dispatch, public HostedControl {
public:
    Hosted() {
        Method("Show", [this](com::Args&) { return vb::Variant(shown = true); });
        Property("Caption", [](com::Args&) { return vb::Variant("凭证"); });
    }
    void Sited(ControlExtender& e) override { site = &e; }
    void Resized(double w, double) override { width = w; }
    ControlExtender* site = nullptr;
    double width = 0;
    bool shown = false;
};

TEST_F(FormsTest, ControlsAddCreatesTheRegisteredControlAndReturnsItsExtender) {
    auto object = std::make_shared<Hosted>();
    // The registration lasts for this scope. Its factory hands out the one shared object, so the
    // test can inspect what the form did to it.
    com::ScopedRegistration reg("QAVVoucher.VoucherCtl", [object] { return com::Object(object); });
    Form f;
    f.Show();
    auto ext = f.Controls().Add("QAVVoucher.VoucherCtl", "Control", &f);
    EXPECT_EQ(object->site, ext.get());
    EXPECT_EQ(ext->Object(), com::Object(object));
    // Moving the extender resizes the hosted object, and Resized receives the form's ScaleWidth.
    ext->Move(0, 0, f.ScaleWidth(), f.ScaleHeight());
    EXPECT_EQ(object->width, f.ScaleWidth());
    // Reached by member name: its own members, then the hosted object's.
    com::Object late(std::static_pointer_cast<com::Dispatch>(ext));
    late.put("Visible", false);
    EXPECT_FALSE(ext->Visible());
    EXPECT_EQ(late.get("Caption"), vb::Variant("凭证"));
    EXPECT_TRUE(com::Object(late.get("Object")).call("Show").asBool());
    // Left 15 and Top 30 are passed by name, and Top() reads back 30.
    late.call("Move", 15.0, 30.0);
    EXPECT_EQ(ext->Top(), 30);

    // Control names ignore case, so "control" clashes with "Control" (360). A ProgID that is not
    // registered gives 429.
    EXPECT_EQ(ErrorOf([&] { f.Controls().Add("QAVVoucher.VoucherCtl", "control"); }), 360);
    EXPECT_EQ(ErrorOf([&] { f.Controls().Add("No.Such", "Other"); }), 429);
    // The handle is taken before Remove so that its window can be checked afterwards for
    // destruction.
    win32::HWND h = ext->hWnd();
    // "CONTROL" removes the control named "Control", and a second removal gives 340.
    f.Controls().Remove("CONTROL");
    EXPECT_EQ(f.Controls().Count(), 0u);
    EXPECT_FALSE(win32::IsWindow(h));
    EXPECT_EQ(ErrorOf([&] { f.Controls().Remove("Control"); }), 340);
}

// PrevInstance reports whether another open descriptor holds the per-user lock file, which is
// named after the EXE name.
TEST_F(FormsTest, PrevInstanceSeesAnotherHolderOfTheUsersLock) {
    App().SetEXEName("qav-console");
    auto lock = App().InstanceLockFile();
    std::filesystem::create_directories(lock.parent_path());
    // A second open of the file stands in for another instance. flock locks belong to each open
    // file description, so this lock conflicts even within one process.
    int other = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    // LOCK_NB makes a lock that is already held fail at once instead of waiting.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(App().PrevInstance());
    ::close(other);

    // With the other holder closed, the first call takes the lock and returns false. A repeat call
    // also returns false, so the process's own lock does not count as another instance.
    ResetRuntime();
    App().SetEXEName("qav-console");
    EXPECT_FALSE(App().PrevInstance()) << "the first instance takes the lock";
    EXPECT_FALSE(App().PrevInstance());
    // Command returns the command line exactly as it was set.
    SetCommandLine("-Embedding ULMParams=x");
    EXPECT_EQ(Command(), "-Embedding ULMParams=x");
}

}  // namespace
}  // namespace forms::test
