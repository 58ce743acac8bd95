// A clean forms runtime for each test: window table, GDI, screen facts, clock and settings home.
#pragma once

#include <gtest/gtest.h>

#include "forms/App.h"
#include "forms/Interaction.h"
#include "forms/Runtime.h"
#include "support/TempHome.h"
#include "win32/Gdi.h"
#include "win32/Registry.h"
#include "win32/System.h"

namespace forms::test {

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32::ResetSystemFacts();
        win32::ResetGdi();
        win32::ResetProcessRegistry();
        ResetRuntime();
    }
    void TearDown() override {
        for (const auto& failure : Script().Failures()) ADD_FAILURE() << failure;
        ResetRuntime();
        win32::ResetGdi();
        win32::ResetProcessRegistry();
    }

    qavtest::TempHome home_;
};

}  // namespace forms::test
