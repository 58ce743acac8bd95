// The desktop view over the whole console: start-up into a demo account set (or through the login dialog),
// then what a person does with mouse, keys and input methods, checked on model state and widget state.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "analysis/frmRefresh.h"
#include "dashboard/dlgDataFlow.h"
#include "forms/App.h"
#include "forms/Controls.h"
#include "shell/MDIMain.h"
#include "shell/ShellState.h"
#include "startup/MdlMain.h"
#include "startup/StartupFixture.h"
#include "suite/all/RegisterAll.h"
#include "suite/common/DemoAccountSet.h"
#include "suite/ulm/ParamDecoder.h"
#include "view/qt/Desktop.h"
#include "view/qt/Widgets.h"

namespace viewtest {
namespace {

QApplication& Qt() {
    static int argc = 1;
    static char name[] = "qav_view_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

class DesktopTest : public startuptest::StartupTest {
protected:
    DesktopTest() {
        Qt();
        suite::RegisterAll();
        shell::ResetShell();
        shell::Register();
        shell::Install();
        dashboard::Register();
        shell::SetRefreshDialogFactory([] { return forms::New<analysis::frmRefresh>(); });
        std::filesystem::copy_file(QAV_LOCAL_FILE, forms::App().Path() / "QAV_Mird.dat");
        desktop_ = std::make_unique<view::Desktop>();
        WhenContext() = new QObject;
    }
    ~DesktopTest() override {
        // What a test still waits for ends with it: a later test's box or dialog is not answered for it.
        delete WhenContext();
        WhenContext() = nullptr;
        desktop_.reset();
        QTest::qWait(1);
        shell::ResetShell();
    }
    // A desktop view's boxes are answered on the desktop, not by a script.
    void TearDown() override {}

    // Starts the console into the demo set as another product passes the login.
    bool StartPassThrough() {
        std::string list = "Username=Administrator;AcctID=" + std::to_string(demo_.Id()) +
                           ";Passwd=" + qavtest::kDemoAdminPassword + ";";
        forms::SetCommandLine("ULMParams=" + suite::ulm::EncodeParams(list, suite::ulm::kSealed) +
                              ";AlgID=" + std::to_string(suite::ulm::kSealed));
        return Start();
    }
    bool Start() {
        try {
            MdlMain::Main();
        } catch (const forms::EndProgram&) {
            return false;
        }
        desktop_->SyncNow();
        QTest::qWait(20);
        return startup::Process().g_bStarted && MDIMain::Current();
    }

    // Runs fn once the desktop's loop runs again and ready() holds: a dialog or a box opens when the model
    // gets to it, which on a loaded machine is later than any fixed delay. Gives up after about a minute.
    static void When(std::function<bool()> ready, std::function<void()> fn, int tries = 3000) {
        QObject* context = WhenContext();
        QTimer::singleShot(20, context, [ready = std::move(ready), fn = std::move(fn), tries]() mutable {
            if (ready())
                fn();
            else if (tries > 0)
                When(std::move(ready), std::move(fn), tries - 1);
        });
    }

    static QObject*& WhenContext() {
        static QObject* context = nullptr;
        return context;
    }

    template <class W>
    static W* Find(const QString& name) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                if (auto* w = top->findChild<W*>(name)) return w;
        return nullptr;
    }
    static QMessageBox* OpenBox() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) return box;
        return nullptr;
    }
    static void Answer(QMessageBox* box, const QString& text) {
        ASSERT_TRUE(box);
        for (QAbstractButton* b : box->buttons())
            if (b->text().contains(text)) return b->click();
        FAIL() << "no button " << text.toStdString();
    }
    // Every accessible object under iface, depth first.
    static void Walk(QAccessibleInterface* iface, const std::function<void(QAccessibleInterface*)>& visit,
                     int depth = 0) {
        if (!iface || depth > 30) return;
        visit(iface);
        for (int i = 0; i < iface->childCount(); ++i) Walk(iface->child(i), visit, depth + 1);
    }
    QAccessibleInterface* Link(const QString& name) {
        QAccessibleInterface* found = nullptr;
        Walk(QAccessible::queryAccessibleInterface(desktop_->MainWindow()), [&](QAccessibleInterface* i) {
            if (!found && i->role() == QAccessible::Link && i->text(QAccessible::Name) == name) found = i;
        });
        return found;
    }
    std::string Title() const { return desktop_->MainWindow()->windowTitle().toStdString(); }
    void CheckActiveChildAndTitle(bool mainActive);
    void CheckRefreshDialog(bool insideDoEvents);
    // Chooses the interval option of the open refresh dialog, types into its box and confirms; seen is what
    // the box holds then.
    static void SetInterval(std::string& seen);

    qavtest::DemoAccountSet demo_;
    std::unique_ptr<view::Desktop> desktop_;
};

TEST_F(DesktopTest, DashboardLinksAreNamedAndOpenTheirFunctionByMouseAndByTheirAction) {
    ASSERT_TRUE(StartPassThrough());
    EXPECT_NE(Title().find("[主界面]"), std::string::npos) << Title();
    EXPECT_GE(desktop_->MainWindow()->menuBar()->actions().size(), 3);

    // A click of the mouse on the painted link goes through the model's hit-testing.
    QAccessibleInterface* supplier = Link(QStringLiteral("供应商"));
    ASSERT_TRUE(supplier);
    auto* surface = qobject_cast<QWidget*>(supplier->parent()->object());
    ASSERT_TRUE(surface);
    QPoint at = surface->mapFromGlobal(supplier->rect().center());
    QTest::mouseMove(surface, at);
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title().find("[供应商]") != std::string::npos; }, 5000))
        << Title();
    ASSERT_TRUE(MDIMain::Current()->ActiveForm());
    EXPECT_EQ(MDIMain::Current()->ActiveForm()->Caption(), "供应商");
    EXPECT_TRUE(desktop_->WidgetOf(*MDIMain::Current()->ActiveForm()));

    // Back to the dashboard through the window list, then the customer link by its accessible action.
    MDIMain::Current()->Children().front()->Show();
    desktop_->SyncNow();
    QAccessibleInterface* customer = Link(QStringLiteral("客户"));
    ASSERT_TRUE(customer);
    ASSERT_TRUE(customer->actionInterface());
    customer->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Title().find("[客户]") != std::string::npos; }, 5000))
        << Title();
}

// The MDI area shows the model's active child in front and active, and the main window's title is exactly the
// one the model composes: Qt adds nothing of its own. Also while another window of the desktop is the active
// one (Qt then does not activate children by itself), and when the maximised child changes its caption.
void DesktopTest::CheckActiveChildAndTitle(bool mainActive) {
    ASSERT_TRUE(StartPassThrough());
    MDIMain& main = *MDIMain::Current();
    QWidget other;
    if (!mainActive) {
        other.resize(50, 50);
        other.show();
        QApplication::setActiveWindow(&other);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    }
    QMdiArea* area = desktop_->MdiArea();
    auto subOf = [&](forms::Form& f) {
        QWidget* w = desktop_->WidgetOf(f);
        return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
    };
    auto check = [&](const std::string& caption) {
        desktop_->SyncNow();
        QTest::qWait(10);
        forms::Form* active = main.ActiveForm();
        ASSERT_TRUE(active);
        EXPECT_EQ(active->Caption(), caption);
        QMdiSubWindow* sub = subOf(*active);
        ASSERT_TRUE(sub);
        EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).back(), sub) << "in front";
        EXPECT_EQ(area->currentSubWindow(), sub);
        if (mainActive) {
            EXPECT_EQ(area->activeSubWindow(), sub);
        }
        EXPECT_EQ(Title(), "翎川QAV蓝版米德报表 - [" + caption + "]");
    };
    forms::Form* dashboard = main.ActiveForm();
    ASSERT_TRUE(dashboard);
    check("主界面");
    QAccessibleInterface* supplier = Link(QStringLiteral("供应商"));
    ASSERT_TRUE(supplier);
    supplier->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.ActiveForm() != dashboard; }, 5000));
    check("供应商");
    main.ActiveForm()->SetCaption("供应商明细");
    check("供应商明细");
    dashboard->Show();
    check("主界面");
    if (!mainActive) {
        // The person comes back to the main window: Qt activates the child in front, the dashboard.
        QApplication::setActiveWindow(desktop_->MainWindow());
        ASSERT_TRUE(QTest::qWaitForWindowActive(desktop_->MainWindow()));
        EXPECT_EQ(area->activeSubWindow(), subOf(*dashboard));
        check("主界面");
    }
}

TEST_F(DesktopTest, TheModelsActiveChildIsInFrontAndTheTitleIsTheModelsOwn) {
    CheckActiveChildAndTitle(true);
}

TEST_F(DesktopTest, TheModelsActiveChildIsInFrontWhileAnotherWindowIsActive) {
    CheckActiveChildAndTitle(false);
}

// The refresh dialog from its menu item: the person chooses the interval option, which opens the value box,
// and types; the box's KeyPress keeps digits only. With insideDoEvents the person acts from a loop of their
// own (a wait, a drag, another toolkit's dialog) that runs while the model's DoEvents lets the desktop's
// events through: their input reaches the model all the same.
void DesktopTest::CheckRefreshDialog(bool insideDoEvents) {
    ASSERT_TRUE(StartPassThrough());
    QAction* refresh = nullptr;
    for (QAction* menu : desktop_->MainWindow()->menuBar()->actions())
        if (menu->menu()) {
            Q_EMIT menu->menu()->aboutToShow();
            for (QAction* a : menu->menu()->actions())
                if (a->text() == QStringLiteral("自动刷新设置")) refresh = a;
            Q_EMIT menu->menu()->aboutToHide();
        }
    ASSERT_TRUE(refresh);
    std::string seen;
    When(
        [] {
            auto* option = Find<QWidget>(QStringLiteral("optRef"));
            return option && option->isVisible();
        },
        [&, insideDoEvents] {
            if (insideDoEvents) {
                auto ran = std::make_shared<bool>(false);
                QMetaObject::invokeMethod(
                    WhenContext(),
                    [&seen, ran] {
                        *ran = true;
                        SetInterval(seen);
                    },
                    Qt::QueuedConnection);
                forms::DoEvents();
                // Already inside a DoEvents that lets the desktop's events through (a DoEvents inside it
                // passes none): the wait is the loop inside it.
                if (!*ran) {
                    EXPECT_TRUE(QTest::qWaitFor([ran] { return *ran; }, 5000));
                }
                return;
            }
            SetInterval(seen);
        });
    refresh->trigger();
    EXPECT_EQ(seen, "15");
    EXPECT_TRUE(QTest::qWaitFor([] { return !Find<QLineEdit>(QStringLiteral("txtValue")); }, 3000));
}

void DesktopTest::SetInterval(std::string& seen) {
    auto* option = Find<QWidget>(QStringLiteral("optRef"));
    ASSERT_TRUE(option);
    auto* box = Find<QLineEdit>(QStringLiteral("txtValue"));
    ASSERT_TRUE(box);
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(4, option->height() / 2));
    if (!QTest::qWaitFor([&] { return box->isEnabled(); }, 5000)) {
        ADD_FAILURE() << "the value box never became enabled";
        return QTest::mouseClick(Find<QPushButton>(QStringLiteral("cmdExit")), Qt::LeftButton);
    }
    box->setFocus();
    box->clear();
    Q_EMIT box->textEdited(QString());
    QTest::keyClicks(box, QStringLiteral("1x"));
    // An input method commits letters and digits at once: each passes the box's KeyPress.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("a5分"));
    QApplication::sendEvent(box, &commit);
    QTest::qWait(10);
    seen = box->text().toStdString();
    // A value the dialog refuses is told in a box: answered, so that a failure cannot hang the test.
    When([] { return OpenBox() != nullptr; }, [] { Answer(OpenBox(), QStringLiteral("确定")); }, 250);
    QTest::mouseClick(Find<QPushButton>(QStringLiteral("cmdOK")), Qt::LeftButton);
}

TEST_F(DesktopTest, TheRefreshDialogFromTheMenuFiltersTypedAndCommittedText) {
    CheckRefreshDialog(false);
}

TEST_F(DesktopTest, InputFromALoopRunInsideTheModelsDoEventsReachesTheModel) {
    CheckRefreshDialog(true);
}

TEST_F(DesktopTest, TheLoginDialogRefusesAWrongPasswordAndLetsThePersonTryAgain) {
    forms::SetCommandLine("");
    int refusals = 0;
    std::function<void()> typeWrong, typeRight;
    typeWrong = [&] {
        auto* password = Find<QLineEdit>(QStringLiteral("txtPassword"));
        ASSERT_TRUE(password);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        auto* user = Find<QLineEdit>(QStringLiteral("txtUser"));
        user->setFocus();
        user->selectAll();
        QTest::keyClicks(user, QStringLiteral("Administrator"));
        password->setFocus();
        QTest::keyClicks(password, QStringLiteral("wrong"));
        When([] { return OpenBox() != nullptr; },
             [&] {
                 ++refusals;
                 Answer(OpenBox(), QStringLiteral("确定"));
                 When([] { return !OpenBox() && Find<QLineEdit>(QStringLiteral("txtPassword")); }, typeRight);
             });
        QTest::mouseClick(Find<QPushButton>(QStringLiteral("cmdOK")), Qt::LeftButton);
    };
    typeRight = [&] {
        auto* password = Find<QLineEdit>(QStringLiteral("txtPassword"));
        ASSERT_TRUE(password);
        password->setFocus();
        // The Chinese part of the password comes from an input method.
        QTest::keyClicks(password, QStringLiteral("admin-"));
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromStdString(qavtest::kDemoAdminPassword).mid(6));
        QApplication::sendEvent(password, &commit);
        EXPECT_EQ(password->text(), QString::fromStdString(qavtest::kDemoAdminPassword));
        QTest::mouseClick(Find<QPushButton>(QStringLiteral("cmdOK")), Qt::LeftButton);
    };
    When([] { return Find<QLineEdit>(QStringLiteral("txtPassword")) != nullptr; }, typeWrong);
    ASSERT_TRUE(Start());
    EXPECT_EQ(refusals, 1);
    EXPECT_NE(Title().find("[主界面]"), std::string::npos) << Title();
}

TEST_F(DesktopTest, ClosingTheMainWindowAsksAndTheAnswerComesFromTheDesktop) {
    ASSERT_TRUE(StartPassThrough());
    std::string asked;
    When([] { return OpenBox() != nullptr; },
         [&] {
             QMessageBox* box = OpenBox();
             asked = box->text().toStdString();
             Answer(box, QStringLiteral("否"));
         });
    desktop_->MainWindow()->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 3000));
    EXPECT_NE(asked.find("是否确认退出"), std::string::npos) << asked;
    QTest::qWait(20);
    EXPECT_TRUE(MDIMain::Current());
    EXPECT_TRUE(desktop_->MainWindow()->isVisible());
}

TEST_F(DesktopTest, TheReportSettingsOpenModallyWithTheirGridsAndClose) {
    ASSERT_TRUE(StartPassThrough());
    auto* imgSet = Find<QWidget>(QStringLiteral("imgSet"));
    ASSERT_TRUE(imgSet);
    int rows = -1;
    bool modal = false;
    When([] { return Find<QTableWidget>(QStringLiteral("fpLeft")) != nullptr; },
         [&] {
             auto* left = Find<QTableWidget>(QStringLiteral("fpLeft"));
             ASSERT_TRUE(left);
             rows = left->rowCount();
             modal = left->window()->isModal();
             QTest::mouseClick(Find<QPushButton>(QStringLiteral("cmdExit")), Qt::LeftButton);
             // A change would be asked about; nothing changed here.
             When([] { return OpenBox() || !Find<QTableWidget>(QStringLiteral("fpLeft")); },
                  [] {
                      if (QMessageBox* box = OpenBox()) Answer(box, QStringLiteral("否"));
                  });
         });
    QTest::mouseClick(imgSet, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(QTest::qWaitFor([] { return !Find<QTableWidget>(QStringLiteral("fpLeft")); }, 3000));
}

TEST_F(DesktopTest, AResizeOfTheMainWindowLaysTheModelOut) {
    ASSERT_TRUE(StartPassThrough());
    MDIMain& main = *MDIMain::Current();
    desktop_->MainWindow()->resize(1000, 700);
    QSize want = desktop_->MdiArea()->viewport()->size();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return win32::Windows().Rect(main.ClientWindow()).width() == want.width(); }, 3000));
    EXPECT_EQ(win32::Windows().Rect(main.ClientWindow()).height(), want.height());
    forms::Form* dashboard = main.ActiveForm();
    ASSERT_TRUE(dashboard);
    EXPECT_EQ(forms::ToPixels(dashboard->ScaleWidth()), want.width()) << "the maximised dashboard follows";
}

// The model's window state shows on the desktop and the person's comes back; maximised, the model lays out
// for the client size Qt really gives. From the start the MDI area shows exactly the model's client area.
TEST_F(DesktopTest, TheMainWindowsStateIsMirroredBothWaysAndTheModelLaysOutForQtsClient) {
    ASSERT_TRUE(StartPassThrough());
    MDIMain& main = *MDIMain::Current();
    QMainWindow* window = desktop_->MainWindow();
    auto clientMatches = [&] {
        const win32::RECT client = win32::Windows().Rect(main.ClientWindow());
        const QSize shown = desktop_->MdiArea()->viewport()->size();
        return client.width() == shown.width() && client.height() == shown.height();
    };
    EXPECT_TRUE(clientMatches()) << "from the start";

    main.SetWindowState(forms::vbMaximized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor(clientMatches, 3000));
    const QSize maximised = desktop_->MdiArea()->viewport()->size();
    forms::Form* dashboard = main.ActiveForm();
    ASSERT_TRUE(dashboard);
    EXPECT_EQ(forms::ToPixels(dashboard->ScaleWidth()), maximised.width()) << "the dashboard follows";

    window->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.WindowState() == forms::vbNormal; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor(clientMatches, 3000));
    EXPECT_FALSE(window->isMaximized());
    window->showMaximized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.WindowState() == forms::vbMaximized; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor(clientMatches, 3000));
}

// A window without an icon of its own shows none: never the toolkit's logo beside the menu bar.
TEST_F(DesktopTest, WindowsWithoutAnIconOfTheirOwnShowNone) {
    ASSERT_TRUE(StartPassThrough());
    auto blank = [](const QIcon& icon) {
        if (icon.isNull()) return false;
        const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0) return false;
        return true;
    };
    forms::Form* dashboard = MDIMain::Current()->ActiveForm();
    ASSERT_TRUE(dashboard);
    auto* sub = qobject_cast<QMdiSubWindow*>(desktop_->WidgetOf(*dashboard)->parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(blank(sub->windowIcon()), !dashboard->Icon());
    EXPECT_EQ(blank(desktop_->MainWindow()->windowIcon()), !MDIMain::Current()->Icon());
}

// Menu keys go to the toolbar control in the model: F10 makes its menu bar active and a letter then opens a
// menu (Qt's menu bar knows no F10), Alt with a letter opens one, and a letter in the open menu runs its
// command, here the quit question.
TEST_F(DesktopTest, MenuKeysGoThroughTheToolbarControl) {
    ASSERT_TRUE(StartPassThrough());
    QMainWindow* window = desktop_->MainWindow();
    QApplication::setActiveWindow(window);
    auto openMenu = [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu ? menu->objectName().toStdString() : std::string();
    };
    QTest::keyClick(window, Qt::Key_F10);
    QTest::keyClick(window, Qt::Key_S);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() == "mnuSystem"; }, 3000)) << openMenu();
    EXPECT_EQ(MDIMain::Current()->Bar->OpenBand()->Name, "mnuSystem");
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu().empty(); }, 3000));
    EXPECT_FALSE(MDIMain::Current()->Bar->MenuActive());

    QTest::keyClick(window, Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() == "mnuWindow"; }, 3000)) << openMenu();
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu().empty(); }, 3000));

    QTest::keyClick(window, Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() == "mnuSystem"; }, 3000)) << openMenu();
    std::string asked;
    When([] { return OpenBox() != nullptr; },
         [&] {
             asked = OpenBox()->text().toStdString();
             Answer(OpenBox(), QStringLiteral("否"));
         });
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_X);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 5000));
    EXPECT_NE(asked.find("是否确认退出"), std::string::npos) << asked;
    EXPECT_TRUE(QTest::qWaitFor([&] { return openMenu().empty(); }, 3000));
    EXPECT_TRUE(MDIMain::Current());
}

// Dialogs open centred on the main window at the model's size; one the person may size lays itself out in
// the model for the size given, one of fixed size stays so.
TEST_F(DesktopTest, DialogsOpenCentredAtTheModelsSizeAndASizableOneFollowsThePerson) {
    ASSERT_TRUE(StartPassThrough());
    auto f = std::make_unique<forms::Form>();
    f->SetBorderStyle(2);
    f->Move(0, 0, 4500, 3000);
    int resized = 0;
    f->OnResize = [&] { ++resized; };
    f->Show();
    desktop_->SyncNow();
    QWidget* dialog = desktop_->WidgetOf(*f);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 3000));
    EXPECT_EQ(dialog->size(), QSize(forms::ToPixels(f->ScaleWidth()), forms::ToPixels(f->ScaleHeight())));
    const QPoint centre = desktop_->MainWindow()->geometry().center();
    EXPECT_LE((dialog->geometry().center() - centre).manhattanLength(), 2);
    EXPECT_LT(dialog->minimumWidth(), dialog->width()) << "not of fixed size";

    const double before = f->ScaleWidth();
    const int resizes = resized;
    dialog->resize(dialog->width() + 40, dialog->height() + 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->ScaleWidth() == before + forms::ToTwips(40); }, 3000));
    EXPECT_EQ(forms::ToPixels(f->ScaleHeight()), dialog->height());
    EXPECT_GT(resized, resizes);

    f->SetBorderStyle(3);
    desktop_->SyncNow();
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    f->Unload();
}

TEST_F(DesktopTest, AModelTimerTicksInTheDesktopLoop) {
    forms::Form f;
    forms::Timer timer;
    timer.SetContainer(f);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetInterval(20);
    f.Show();
    desktop_->Pump();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000)) << ticks;
}

}  // namespace
}  // namespace viewtest

// The font library keeps its caches for the life of the process; that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
