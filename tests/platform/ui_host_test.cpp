#include "platform/ui_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/clock.h"

using namespace platform;

TEST(UiHost, ConsoleHostAnswersWithTheDefaultAndNeverRunsPrompts)
{
    CConsoleUiHost host;
    testing::internal::CaptureStderr();
    host.ShowMessage(L"Błąd pliku", L"An error occurred", UiIcon::Error);
    EXPECT_EQ(host.AskQuestion(L"Reload?", L"Quarnel", UiButtons::YesNo, UiAnswer::No), UiAnswer::No);
    EXPECT_EQ(host.AskQuestion(L"Save?", L"Quarnel", UiButtons::YesNoCancel, UiAnswer::Cancel),
              UiAnswer::Cancel);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("An error occurred: B\xC5\x82\xC4\x85" "d pliku\n"), std::string::npos);
    // One short line per question: its first line and the answer taken, not the dialog.
    EXPECT_NE(printed.find("question: Reload? -> No\n"), std::string::npos) << printed;
    testing::internal::CaptureStderr();
    host.AskQuestion(L"The register file is damaged and will be rebuilt from scratch when you go on.\n\nDetails...",
                     L"Quarnel", UiButtons::OkCancel, UiAnswer::Ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "question: The register file is damaged and will be rebuilt from scratc... -> OK\n");

    bool bRan = false;
    EXPECT_EQ(host.RunPrompt([&] { bRan = true; return 1; }, 2), 2);
    EXPECT_FALSE(bRan);

    host.SetStatusText(L"Pass 2");
    EXPECT_EQ(host.GetStatusText(), L"Pass 2");
    host.RequestRepaint();
}

TEST(UiHost, GlobalHostCanBeReplacedAndRestored)
{
    struct THost : CConsoleUiHost {
        int m_nRepaints = 0;
        void RequestRepaint() override { ++m_nRepaints; }
    } host;
    UiHost* console = &GetUiHost();
    SetUiHost(&host);
    GetUiHost().RequestRepaint();
    EXPECT_EQ(host.m_nRepaints, 1);
    SetUiHost(nullptr);
    EXPECT_EQ(&GetUiHost(), console);
}

TEST(UiHostConcurrency, ConsoleTimersTickOnTheirOwnThreadUntilStopped)
{
    CConsoleUiHost host;
    std::atomic<int> nTicks{0};
    std::atomic<bool> bOnCaller{false};
    const auto caller = std::this_thread::get_id();
    ASSERT_TRUE(host.StartTimer(7, 5, [&] {
        if (std::this_thread::get_id() == caller) bOnCaller = true;
        ++nTicks;
    }));
    const uint64_t deadline = GetTickCount64() + 5000;
    while (nTicks < 3 && GetTickCount64() < deadline) Sleep(5);
    EXPECT_GE(nTicks.load(), 3);
    EXPECT_FALSE(bOnCaller.load());
    host.StopTimer(7);
    Sleep(20);  // a tick that was already running may still finish
    const int after = nTicks.load();
    Sleep(50);
    EXPECT_EQ(nTicks.load(), after);
}
