// player/win32/wav_check.cpp — CheckWavFile: the RIFF walk and the field tests over a file read
// with mmioSeek and mmioRead.
#include "player/win32/wav_check.h"

#include "driverdata/driverdata.h"
#include "platform/message_box.h"
#include "platform/record_file.h"
#include "player/player.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

size_t ReadMmio(void* context, uint64_t offset, void* out, size_t bytes) {
    HMMIO file = static_cast<HMMIO>(context);
    bytes = RecordReadAllowance(offset, bytes);
    // mmioSeek and mmioRead take a signed LONG: an offset of 0x80000000 would turn negative in the
    // cast.
    if (bytes == 0 || offset > 0x7FFFFFFFu || bytes > 0x7FFFFFFFu) return 0;
    if (mmioSeek(file, static_cast<LONG>(offset), SEEK_SET) != static_cast<LONG>(offset)) return 0;
    const LONG got = mmioRead(file, static_cast<HPSTR>(out), static_cast<LONG>(bytes));
    // mmioRead gives -1 on an error; folding it into 0 keeps it from becoming a huge size_t.
    return got > 0 ? static_cast<size_t>(got) : 0;
}

void Tell(const char* text, unsigned icon) { SxMessageBox(Frame_Window, text, "SX Message", Sx_Mb_Ok | icon); }

bool Refuse(Wav_File_Check& check, const char* text) {
    Tell(text, 0);
    CloseWavFile(check);
    return false;
}

bool Check(const char* path, bool fieldTests, bool applySettings, const char* openFailure, Wav_File_Check& check) {
    // This drops a handle still held in check without closing it, so a reused check must go
    // through CloseWavFile first.
    check = Wav_File_Check{};
    check.fileBytes = -1;
    check.file = path ? mmioOpenA(const_cast<LPSTR>(path), nullptr, MMIO_READ | MMIO_ALLOCBUF) : nullptr;
    if (!check.file) {
        Tell(openFailure, Sx_Mb_IconWarning);
        return false;
    }
    // Seeking to the end returns the file's size; a failed seek returns -1, which the source below
    // takes as 0 bytes.
    check.fileBytes = mmioSeek(check.file, 0, SEEK_END);
    const Wav_Byte_Source source{check.file, ReadMmio, check.fileBytes > 0 ? uint64_t(check.fileBytes) : 0};
    const Wav_Walk walk = WalkWavChunks(source);
    check.format = walk.format;
    // The fields come before the data chunk is looked for, as the user has always seen them.
    const bool formatRead = walk.failure == Wav_Walk_Failure::None || walk.failure == Wav_Walk_Failure::No_Data;
    // No_Data passes here because the format was read: a file with a bad field and no data chunk
    // is refused for the field.
    if (!formatRead) return Refuse(check, WavWalkMessage(walk.failure));
    if (fieldTests) {
        int32_t* sampling = applySettings && pr_file ? &pr_file->tail.SX_Sampling : nullptr;
        const Wav_Settings settings{sampling, applySettings ? &Inputs_Mode : nullptr,
                                    applySettings ? &Wav_24Bit : nullptr};
        char message[64];
        if (!CheckWavFields(walk.format, settings, message, sizeof message)) return Refuse(check, message);
    }
    if (walk.failure != Wav_Walk_Failure::None) return Refuse(check, WavWalkMessage(walk.failure));
    check.dataBytes = walk.dataHeld;
    // Success leaves the file at the first data byte, where ReadWavData starts.
    if (mmioSeek(check.file, static_cast<LONG>(walk.dataOffset), SEEK_SET) != static_cast<LONG>(walk.dataOffset))
        return Refuse(check, WavWalkMessage(Wav_Walk_Failure::No_Data));
    return true;
}

}  // namespace

// With kept, a passed file stays open and the caller must close it; a refused one is already
// closed. Without kept, it is closed here either way.
bool CheckWavFile(const char* path, bool applySettings, const char* openFailure, Wav_File_Check* kept) {
    Wav_File_Check local;
    Wav_File_Check& check = kept ? *kept : local;
    const bool passed = Check(path, true, applySettings, openFailure, check);
    if (!kept) CloseWavFile(check);
    return passed;
}

bool WalkWavFile(const char* path, const char* openFailure, Wav_File_Check& kept) {
    return Check(path, false, false, openFailure, kept);
}

// Reads on from the current file position, so successive calls continue one another. The count is
// not held to check.dataBytes; that limit is the caller's.
uint32_t ReadWavData(Wav_File_Check& check, uint8_t* into, uint32_t bytes) {
    if (!check.file || !into) return 0;
    const LONG at = mmioSeek(check.file, 0, SEEK_CUR);
    if (at < 0) return 0;
    bytes = static_cast<uint32_t>(RecordReadAllowance(static_cast<uint64_t>(at), bytes));
    uint32_t done = 0;
    // mmioRead takes a LONG: read in pieces well inside it.
    while (done < bytes) {
        // For example, 2.5 GiB goes as pieces of 1, 1 and 0.5 GiB.
        const uint32_t piece = bytes - done < (1u << 30) ? bytes - done : (1u << 30);
        const LONG got = mmioRead(check.file, reinterpret_cast<HPSTR>(into + done), static_cast<LONG>(piece));
        // A short piece does not end the loop; only end of file or an error does, and the bytes
        // read so far still count.
        if (got <= 0) break;
        done += static_cast<uint32_t>(got);
    }
    return done;
}

// Clearing the handle lets this run again after Refuse without a second mmioClose.
void CloseWavFile(Wav_File_Check& check) {
    if (check.file) mmioClose(check.file, 0);
    check.file = nullptr;
}
