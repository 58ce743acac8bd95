// The pass-through login parameters: each algorithm, texts that must be refused, and the shared key.
#include <gtest/gtest.h>

#include <functional>

#include "runtime/Strings.h"
#include "suite/ulm/ParamDecoder.h"
#include "support/ErrorOf.h"
#include "support/TempHome.h"
#include "win32/Registry.h"

namespace suite::ulm {
namespace {

using vb::Variant;

class ParamDecoderTest : public ::testing::Test {
protected:
    ParamDecoderTest() { Register(registry_); }

    Variant Decode(const Variant& text, const Variant& algorithm) const {
        return registry_.Create("HvUlmMgr.ParamDecoder").call("GetPlainParamList", text, algorithm);
    }
    vb::Error DecodeError(const Variant& text, const Variant& algorithm) const {
        return qavtest::ErrorOf([&] { Decode(text, algorithm); });
    }

    qavtest::TempHome home_;
    com::Registry registry_;
};

TEST_F(ParamDecoderTest, KnownTextsOfEachAlgorithmDecode) {
    struct Case {
        const char* text;
        int32_t algorithm;
        const char* list;
    } cases[] = {
        {"Username=%E5%BC%A0三%3BAcctID=3%3bPasswd=a%25b%20c%22%3B", kPlain,
         "Username=张三;AcctID=3;Passwd=a%b c\";"},
        {"VXNlcm5hbWU9YWRtaW47QWNjdElEPTE=", kBase64, "Username=admin;AcctID=1;"},  // the last ";" added
        {"VXNlcm5hbWU9546L5LqUO0FjY3RJRD0xMjtQYXNzd2Q9fn5+Pz4/Pj4+Ow==", kBase64,
         "Username=王五;AcctID=12;Passwd=~~~?>?>>>;"},
        // The URL-safe alphabet without padding, as some products write it.
        {"VXNlcm5hbWU9546L5LqUO0FjY3RJRD0xMjtQYXNzd2Q9fn5-Pz4_Pj4-Ow", kBase64,
         "Username=王五;AcctID=12;Passwd=~~~?>?>>>;"},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.text, c.algorithm), Variant(c.list)) << c.text;
    // The console passes the number it read from the command line; its text works as well.
    EXPECT_EQ(Decode("VXNlcm5hbWU9YWRtaW47QWNjdElEPTE=", "1"), Variant("Username=admin;AcctID=1;"));
}

TEST_F(ParamDecoderTest, EveryAlgorithmGivesACommandLineSafeTextThatDecodesBack) {
    const std::string list = "Username=张 三;AcctID=7;Passwd=50% \"off\"=yes;Station=PC-01;";
    com::Object decoder = registry_.Create("HvUlmMgr.ParamDecoder");
    for (int32_t algorithm : {kPlain, kBase64, kSealed}) {
        std::string text = vb::CStr(decoder.call("EncodeParamList", list, algorithm));
        // The console ends the text at the first ";", strips quotes and finds "AlgID=" anywhere; blanks would
        // split the argument.
        EXPECT_EQ(text.find_first_of("; \"="), std::string::npos) << algorithm << ": " << text;
        EXPECT_EQ(decoder.call("GetPlainParamList", text, algorithm), Variant(list)) << algorithm;
    }
}

TEST_F(ParamDecoderTest, MalformedTextsAreRefusedWithoutQuotingThem) {
    struct Case {
        std::string text;
        int32_t algorithm;
    } cases[] = {
        {"", kPlain},                                    // no items
        {"Username=a%3", kPlain},                        // escape cut short
        {"Username=a%zz", kPlain},                       // escape without hex digits
        {"Username=a%3B%3BAcctID=1", kPlain},            // empty item between two
        {"=secret%3BAcctID=1", kPlain},                  // item without a name
        {"Username%3BAcctID=1", kPlain},                 // item without "="
        {"Username=a%0AAcctID=1", kPlain},               // a line break would forge a second line downstream
        {"not base64!", kBase64},                        //
        {"VXNlcm5hbWU9YWRtaW4=7", kBase64},              // padding in the middle
        {"VXNlcm5hbWU9YWRtaW5", kBase64},                // leftover bits that are not zero fill
        {"QQ=", kBase64},                                // padding that does not complete a group
        {"VXNlcm5hbWU9YQpBY2N0SUQ9MQ==", kBase64},       // "Username=a\nAcctID=1"
        {"VXNlcm5hbWU9//4=", kBase64},                   // "Username=" and two bytes that are no UTF-8
        {"QUJD", kSealed},                               // too short to hold nonce and tag
        {std::string(kMaxParamText + 1, 'A'), kBase64},  // refused before decoding
    };
    for (const Case& c : cases) {
        vb::Error e = DecodeError(c.text, c.algorithm);
        EXPECT_EQ(e.Number(), kMalformed) << c.text;
        EXPECT_EQ(e.Source(), "HvUlmMgr.ParamDecoder");
        if (!c.text.empty()) {
            EXPECT_EQ(e.Description().find(c.text.substr(0, 8)), std::string::npos) << c.text;
        }
    }
}

TEST_F(ParamDecoderTest, AnUnknownAlgorithmIsRefused) {
    for (int32_t algorithm : {3, -1, 100}) {
        vb::Error e = DecodeError("VXNlcm5hbWU9YWRtaW47QWNjdElEPTE=", algorithm);
        EXPECT_EQ(e.Number(), kUnknownAlgorithm) << algorithm;
        EXPECT_NE(e.Description().find(std::to_string(algorithm)), std::string::npos);
    }
    EXPECT_EQ(qavtest::ErrorOf([] { EncodeParams("Username=a;", 9); }).Number(), kUnknownAlgorithm);
    EXPECT_EQ(DecodeError("x", "two").Number(), vb::ErrNum::TypeMismatch);
}

TEST_F(ParamDecoderTest, SealedTextsNeedTheInstallationsKeyAndDetectChanges) {
    const std::string list = "Username=admin;AcctID=1;Passwd=s3cret;";
    // Nothing sealed yet on this installation: there is no key to open anything with.
    std::string foreign = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    EXPECT_EQ(DecodeError(foreign, kSealed).Number(), kNoKey);

    std::string sealed = EncodeParams(list, kSealed);
    auto secret = win32::ProcessRegistry().GetValue(kKeyPath, kKeyValue);
    ASSERT_TRUE(secret.has_value());
    EXPECT_EQ(secret->size(), 64u);
    EXPECT_EQ(Decode(sealed, kSealed), Variant(list));
    EXPECT_NE(EncodeParams(list, kSealed), sealed);  // a fresh nonce every time

    std::string altered = sealed;
    altered[20] = altered[20] == 'A' ? 'B' : 'A';
    std::vector<vb::Error> refusals = {DecodeError(altered, kSealed), DecodeError(foreign, kSealed)};
    win32::ProcessRegistry().SetValue(kKeyPath, kKeyValue, "another installation");
    refusals.push_back(DecodeError(sealed, kSealed));
    for (const vb::Error& e : refusals) {
        EXPECT_EQ(e.Number(), kNotVerified);
        EXPECT_EQ(e.Description().find("s3cret"), std::string::npos);
    }
    // Read as plain Base64 the sealed bytes are no text.
    EXPECT_EQ(DecodeError(sealed, kBase64).Number(), kMalformed);
}

TEST_F(ParamDecoderTest, ListsThatCouldNotBeReadBackAreNotEncoded) {
    for (const char* list : {"", "Username=a\r\n;AcctID=1", "Username=a;;AcctID=1", "=a;"})
        EXPECT_EQ(qavtest::ErrorOf([&] { EncodeParams(list, kBase64); }).Number(), kMalformed) << list;
}

}  // namespace
}  // namespace suite::ulm
