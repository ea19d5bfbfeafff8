// tests/win32/frame_fixture.h — runs the program's start-up inside a test, each test in a
// fresh temporary folder as the current (and so the program's) directory, with every
// message box answered by the recorder.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "support/file_dialog_answerer.h"
#include "support/hang_guard.h"
#include "shell/win32/frame.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"
#include "store/store.h"

// Gives each test its own folder and a reset program state, and releases the program afterwards.
// SetUp does not start the program: a test calls Start itself, so it can first write a preferences
// file or queue message box answers.
class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        GetCurrentDirectoryA(MAX_PATH, previousDir_);
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        char name[MAX_PATH];
        GetTempFileNameA(temp, "sxf", 0, name);   // a unique name; the file becomes a folder
        // GetTempFileNameA has created the file to reserve the name, and CreateDirectoryA would
        // fail while it exists.
        DeleteFileA(name);
        ASSERT_TRUE(CreateDirectoryA(name, nullptr));
        dir_ = name;
        ASSERT_TRUE(SetCurrentDirectoryA(dir_.c_str()));
        // Installed before any start-up, since a real message box would wait for a user and hold
        // the test.
        InstallMessageBoxRecorder(Sx_Id_Ok);
        ClearRecordedMessageBoxes();
        // These settings belong to the process, so an earlier test could have left them changed.
        Engine_Running = 0;
        SetStoreAllocationFailure(-1);
    }

    void TearDown() override {
        Engine_Running = 0;
        // Also runs after a test that has already shut down; a second release does nothing.
        ShutDown();
        MSG leftover;
        // Drops a leftover WM_QUIT too, which would otherwise end the next test's message loop at
        // once.
        while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {}
        // Windows does not remove a folder that is still a process's current directory, so this
        // comes before the removal.
        SetCurrentDirectoryA(previousDir_);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((dir_ + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            // The search also returns "." and "..", on which DeleteFileA simply fails. Subfolders
            // are not entered, and RemoveDirectoryA needs an empty folder, so tests should write
            // plain files only.
            do DeleteFileA((dir_ + "\\" + found.cFileName).c_str());
            while (FindNextFileA(search, &found));
            // The open search handle would keep the folder in use.
            FindClose(search);
        }
        RemoveDirectoryA(dir_.c_str());
    }

    static bool Start() { return StartUp(GetModuleHandleA(nullptr), SW_SHOWNORMAL); }

    // Writes a preferences file with the defaults changed by `edit`.
    template <typename Edit>
    static void WritePreferences(Edit edit) {
        auto record = std::make_unique<Preferences_Record>();
        InitPreferenceRecord(record.get());
        edit(*record);
        ASSERT_TRUE(WritePreferencesFile(Preferences_File_Name, record.get()));
    }

    static long long FileSize(const char* name) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        // -1 tells a missing file from an empty one, which gives 0.
        if (!GetFileAttributesExA(name, GetFileExInfoStandard, &data)) return -1;
        // The high half is widened before the shift; a high part of 1 with a low part of 0 gives
        // 4294967296.
        return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }

    static std::unique_ptr<Preferences_Record> ReadPreferences() {
        auto record = std::make_unique<Preferences_Record>();
        InitPreferenceRecord(record.get());
        // A failed read is recorded as a failure, but the caller still gets a record and never
        // null.
        EXPECT_TRUE(ReadPreferencesFile(Preferences_File_Name, record.get()));
        return record;
    }

    static std::string WindowText(HWND window) {
        char text[4096] = "";
        GetWindowTextA(window, text, sizeof text);
        return text;
    }

    static std::string MenuText(HMENU menu, UINT command) {
        char text[4096] = "";
        GetMenuStringA(menu, command, text, sizeof text, MF_BYCOMMAND);
        return text;
    }

    static RECT WindowRect(HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    }

    // SendMessageA returns after the command has been handled, so answers to its message boxes
    // must be queued beforehand.
    static LRESULT Command(int id) { return SendMessageA(Frame_Window, WM_COMMAND, id, 0); }

    const std::string& Dir() const { return dir_; }

    // Writes `bytes` to `name` in the test folder; its full path.
    std::string WriteTestFile(const char* name, const std::string& bytes) const {
        const std::string path = dir_ + "\\" + name;
        // Binary mode keeps line feeds from being expanded, so the file holds exactly the given
        // bytes.
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return path;
    }

private:
    char previousDir_[MAX_PATH] = "";
    std::string dir_;
};

// The frame started, with the file dialogs answered by the test (support/file_dialog_answerer.h).
class FrameWithFileDialogsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(Start());
        // Drops the messages of the start-up itself, such as the one for a missing preferences
        // file, so a test counts only its own.
        ClearRecordedMessageBoxes();
        InstallFileDialogAnswerer();
    }
    void TearDown() override {
        RemoveFileDialogAnswerer();
        FrameTest::TearDown();
    }
};
