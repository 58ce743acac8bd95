// The common library: error reports, questions, path checks, creation by ProgID and the session hook.
#include <gtest/gtest.h>

#include <fstream>

#include "forms/Interaction.h"
#include "forms/Runtime.h"
#include "forms/Types.h"
#include "suite/common/Common.h"
#include "support/ErrorOf.h"
#include "support/FakeComponent.h"
#include "support/TempHome.h"
#include "win32/System.h"

namespace common {
namespace {

using forms::Script;
using vb::Variant;

// The runtime, system facts and process singletons are reset both before and after each test, so
// Instance() objects and scripted message boxes never carry over. Scripted failures are collected
// before the runtime is reset.
class CommonTest : public ::testing::Test {
protected:
    CommonTest() {
        forms::ResetRuntime();
        win32::ResetSystemFacts();
        ResetProcess();
        // The library's ProgIDs are registered in this fixture's own registry, and Create resolves
        // names only through it.
        Register(registry_);
    }
    ~CommonTest() override {
        for (const auto& failure : Script().Failures()) ADD_FAILURE() << failure;
        ResetProcess();
        forms::ResetRuntime();
        win32::ResetSystemFacts();
    }
    com::Object Create(const char* progId) const { return registry_.Create(progId); }

    qavtest::TempHome home_;
    com::Registry registry_;
};

TEST_F(CommonTest, EachObjectIsOnePerProcessUntilReset) {
    // Creating by ProgID hands back the singleton rather than a new object. ResetProcess then
    // gives a new hook, so the singletons last only until a reset.
    EXPECT_EQ(Create("QAVCommon.MessageService"), com::Object(MessageService::Instance()));
    EXPECT_EQ(Create("QAVCommon.ObjectFactory"), Create("QAVCommon.ObjectFactory"));
    auto hook = SessionHook::Instance();
    ResetProcess();
    EXPECT_NE(SessionHook::Instance(), hook);
}

TEST_F(CommonTest, ReportedErrorIsRecordedAndShownAsCriticalBox) {
    auto service = MessageService::Instance();
    int raised = 0;
    com::ScopedConnection c = service->ErrorReported.connect([&](const ReportedError&) { ++raised; });
    // The box's answer is scripted before ReportError shows it.
    Script().Answer(forms::vbOK);
    // Late-bound, as an error handler hands over the current error and an empty array.
    Create("QAVCommon.MessageService")
        .call("ReportError",
              com::Object(com::New<ErrorObject>(vb::Error(5, "HVMain.HVMainService", "组件类型错误"))),
              vb::MakeArray({}));
    ASSERT_EQ(service->Reports().size(), 1u);
    EXPECT_EQ(service->Reports()[0].error, vb::Error(5, "HVMain.HVMainService", "组件类型错误"));
    // The empty array given as extras yields no extras.
    EXPECT_TRUE(service->Reports()[0].extras.empty());
    EXPECT_EQ(raised, 1);
    ASSERT_EQ(Script().Boxes().size(), 1u);
    // The box shows the error's description with OK only, the critical icon and the library's
    // title. It also records the scripted answer, vbOK.
    EXPECT_EQ(Script().Boxes()[0], (forms::MessageBoxRecord{"组件类型错误", forms::vbOKOnly,
                                                            forms::vbCritical, kMessageTitle, forms::vbOK}));
}

TEST_F(CommonTest, ReportErrorTakesAnyErrorLikeObjectAndFillsAnEmptyDescription) {
    qavtest::FakeComponent err("Test.Err");
    // Any object exposing Number, Source and Description is accepted as the error. Here
    // Description is empty.
    err->Returns("Number", 429).Returns("Source", "MdlMain").Returns("Description", "");
    Script().Answer(forms::vbOK);
    com::Object(MessageService::Instance()).call("ReportError", err.object(), vb::MakeArray({Variant("x")}));
    const auto& report = MessageService::Instance()->Reports().at(0);
    EXPECT_EQ(report.error.Number(), 429);
    EXPECT_EQ(report.error.Source(), "MdlMain");
    EXPECT_EQ(report.extras, std::vector<Variant>{Variant("x")});
    // The empty description is replaced by the standard text for 429, both in the box and as its
    // prompt.
    EXPECT_EQ(Script().Boxes().at(0).prompt, vb::StandardDescription(429));
}

TEST_F(CommonTest, ReportErrorNeverRaisesEvenWhenAHandlerFails) {
    auto service = MessageService::Instance();
    com::ScopedConnection c = service->ErrorReported.connect([](const ReportedError&) { vb::Raise(91); });
    Script().Answer(forms::vbOK);
    // A handler raises 91, yet ErrorOf sees error 0: ReportError swallows it. The report was
    // recorded regardless.
    EXPECT_EQ(qavtest::ErrorOf([&] { service->ReportError(vb::Error(6)); }).Number(), 0);
    EXPECT_EQ(service->Reports().size(), 1u);
}

TEST_F(CommonTest, AskYesNoIsTrueOnlyOnYes) {
    auto service = Create("QAVCommon.MessageService");
    Variant detail = "";
    Script().Answer(forms::vbYes, "是否确认退出");
    // Only vbYes gives true, and vbNo gives false. The ByRef detail comes back unchanged as "".
    EXPECT_EQ(service.call("AskYesNo", "是否确认退出翎川？", com::ByRef(detail)), Variant(true));
    Script().Answer(forms::vbNo);
    EXPECT_EQ(service.call("AskYesNo", "是否确认退出翎川？", com::ByRef(detail)), Variant(false));
    EXPECT_EQ(detail, Variant(""));
    const auto& box = Script().Boxes().at(0);
    EXPECT_EQ(box.prompt, "是否确认退出翎川？");
    EXPECT_EQ(box.buttons, forms::vbYesNo);
    EXPECT_EQ(box.icon, forms::vbQuestion);
    EXPECT_EQ(box.title, kMessageTitle);
}

// The path contains a space, yet the unquoted case with " -Embedding" is accepted. CheckPath must
// therefore find an existing file ahead of the arguments, not merely cut at the first space.
TEST_F(CommonTest, CheckPathAcceptsServerCommandLinesOfExistingFiles) {
    auto exe = home_.path() / "my server.exe";
    std::ofstream(exe) << "x";
    const std::string p = exe.string();
    const std::pair<std::string, bool> cases[] = {
        {p, true},
        {"\"" + p + "\" /automation", true},
        {"  " + p + " -Embedding", true},
        {"\"" + p, false},  // unclosed quote
        {(home_.path() / "missing.exe").string(), false},
        {home_.path().string(), false},  // a folder is no server
        {"", false},
    };
    for (const auto& [path, ok] : cases) EXPECT_EQ(MessageService::CheckPath(path), ok) << path;
}

TEST_F(CommonTest, FactoriesCreateThroughTheProcessRegistryOnThisMachineOnly) {
    qavtest::FakeComponent sys("QAVMSystem.System");
    // The machine name is set to ACCT01, so a server name is compared against it without regard to
    // case ("acct01" passes).
    win32::System().computerName = "ACCT01";
    auto factory = Create("QAVCommon.ObjectFactory");
    EXPECT_EQ(com::Object(factory.call("CreateByProgID", "QAVMSystem.System")), sys.object());
    EXPECT_EQ(com::Object(factory.call("CreateByProgID", "QAVMSystem.System", "acct01")), sys.object());
    EXPECT_EQ(
        qavtest::ErrorOf([&] { factory.call("CreateByProgID", "QAVMSystem.System", "OTHER"); }).Number(),
        kRemoteServerUnavailable);
    EXPECT_EQ(qavtest::ErrorOf([&] { factory.call("CreateByProgID", "QAVNo.Such"); }).Number(),
              vb::ErrNum::CantCreateObject);

    auto creator = Create("QAVCommon.ObjectCreator");
    EXPECT_EQ(com::Object(creator.call("CreateInstance", "QAVMSystem.System", "", -1)), sys.object());
    // The flags passed to CreateInstance, here -1, are kept as LastFlags.
    EXPECT_EQ(ObjectCreator::Instance()->LastFlags(), -1);
    sys.FailsToCreate(vb::Error(7, "QAVMSystem", "broken"));
    EXPECT_EQ(qavtest::ErrorOf([&] { creator.call("CreateInstance", "QAVMSystem.System", "", -1); }),
              vb::Error(7, "QAVMSystem", "broken"));
    // QAVMSystem.System is requested five times: twice through the factory locally, once remotely,
    // and twice through the creator. Three of those requests produce an object.
    EXPECT_EQ(sys.Created(), 3);  // the remote request never reached the registry
}

TEST_F(CommonTest, SessionHookCountsAndRaisesEachPoint) {
    auto hook = SessionHook::Instance();
    std::vector<std::string> seen;
    com::ScopedConnection a = hook->LoginStarting.connect([&] { seen.push_back("start"); });
    com::ScopedConnection b = hook->ReloginFailed.connect([&] { seen.push_back("failed"); });
    // The hook is created late by ProgID, yet it is the same singleton, so the handlers connected
    // before it fire. Two starts and one failure are counted, and the signals arrive in call
    // order.
    auto late = Create("QAVCommon.SessionHook");
    late.call("OnLoginStart");
    late.call("OnReloginFailed");
    late.call("OnLoginStart");
    EXPECT_EQ(hook->LoginStarts(), 2);
    EXPECT_EQ(hook->ReloginFailures(), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "failed", "start"}));
}

}  // namespace
}  // namespace common
