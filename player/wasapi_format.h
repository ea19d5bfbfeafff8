// player/wasapi_format.h — what every exclusive stream asks of its endpoint: the format, the
// buffer duration, and the status-line text of each opening step. Pure: no <windows.h>; the
// result codes are the Windows SDK's values (the Win32 side checks them against the SDK).
#pragma once

#include <cstddef>
#include <cstdint>

// Result codes the status lines name.
namespace Hr {
constexpr int32_t Ok = 0;
constexpr int32_t False = 1;
constexpr int32_t Fail = static_cast<int32_t>(0x80004005u);
constexpr int32_t Pointer = static_cast<int32_t>(0x80004003u);
constexpr int32_t NoInterface = static_cast<int32_t>(0x80004002u);
constexpr int32_t InvalidArg = static_cast<int32_t>(0x80070057u);
constexpr int32_t OutOfMemory = static_cast<int32_t>(0x8007000Eu);
constexpr int32_t NotFound = static_cast<int32_t>(0x80070490u);  // HRESULT_FROM_WIN32(ERROR_NOT_FOUND)
constexpr int32_t ClassNotReg = static_cast<int32_t>(0x80040154u);
constexpr int32_t NoAggregation = static_cast<int32_t>(0x80040110u);
constexpr int32_t ChangedMode = static_cast<int32_t>(0x80010106u);  // RPC_E_CHANGED_MODE
constexpr int32_t Audclnt(uint32_t n) { return static_cast<int32_t>(0x88890000u | n); }
constexpr int32_t NotInitialized = Audclnt(0x001);
constexpr int32_t AlreadyInitialized = Audclnt(0x002);
constexpr int32_t WrongEndpointType = Audclnt(0x003);
constexpr int32_t DeviceInvalidated = Audclnt(0x004);
constexpr int32_t NotStopped = Audclnt(0x005);
constexpr int32_t BufferTooLarge = Audclnt(0x006);
constexpr int32_t OutOfOrder = Audclnt(0x007);
constexpr int32_t UnsupportedFormat = Audclnt(0x008);
constexpr int32_t InvalidSize = Audclnt(0x009);
constexpr int32_t DeviceInUse = Audclnt(0x00A);
constexpr int32_t ExclusiveModeNotAllowed = Audclnt(0x00E);
constexpr int32_t EndpointCreateFailed = Audclnt(0x00F);
constexpr int32_t ServiceNotRunning = Audclnt(0x010);
constexpr int32_t EventHandleNotExpected = Audclnt(0x011);
constexpr int32_t BufDurationPeriodNotEqual = Audclnt(0x013);
constexpr int32_t EventHandleNotSet = Audclnt(0x014);
constexpr int32_t IncorrectBufferSize = Audclnt(0x015);
constexpr int32_t BufferSizeError = Audclnt(0x016);
constexpr int32_t CpuUsageExceeded = Audclnt(0x017);
constexpr int32_t BufferSizeNotAligned = Audclnt(0x019);
constexpr int32_t InvalidDevicePeriod = Audclnt(0x020);
}  // namespace Hr

// A device-event wait that timed out, as the capture and WAV loops record it.
constexpr int32_t Status_Event_Timeout = 1460;

// The values of one stream's WAVEFORMATEXTENSIBLE (tag 0xFFFE, cbSize 22, PCM sub-format).
struct Stream_Format {
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t validBitsPerSample;
    uint32_t channelMask;
};

// The decimal value of the sampling-rate text of index 0..2 ("44100", "48000", "96000");
// 0 for an index outside the list.
int SamplingRateOfIndex(int samplingIndex);
// Frames of one block for SX_Buffer_Size 0..3 (512 .. 4096); 0 outside the list.
int BlockFramesOfSize(int bufferSizeIndex);

// Each returns false (and leaves `out` untouched) for a mode or rate outside its list.
bool CaptureStreamFormat(int inputsMode, int sample24Bit, int rate, Stream_Format& out);
bool RenderStreamFormat(int outputLayout, int rate, Stream_Format& out);
bool MeasurementStreamFormat(int sample24Bit, int rate, Stream_Format& out);

// Duration and periodicity in 100-ns units of one block of the playback streams. 0 means
// "the device's minimum period" (the table's gaps); -1 an unknown rate or size.
int64_t PlaybackBlockDuration(int rate, int bufferSizeIndex);
// The duration a stream passes: the table's value, or the device minimum where it has none.
int64_t ChooseStreamDuration(int64_t tableDuration, int64_t deviceMinimumPeriod);
// One 1024-frame packet of the measurement streams; -1 for an unknown rate.
int64_t MeasurementPacketDuration(int rate);

// Which wording the status lines of a stream use (lines 3 and 6 differ).
enum Status_Text_Set {
    Texts_Playback_Capture,
    Texts_Playback_Render,
    Texts_Measurement_Capture,
    Texts_Measurement_Render,
};

constexpr int Status_Line_Count = 12;
constexpr int Status_Text_Chars = 512;

// Fills `text` with the status text of line 1..12 for `result`, or leaves it as it was when
// the result has no text of its own on that line, so the line repeats the one before.
// `value` feeds the lines that print a number (5: the minimum period in 100-ns units,
// 7: the duration, 10: the buffer frames). Returns true when the text was replaced.
bool ChooseStatusText(Status_Text_Set set, int line, int32_t result, int64_t value, char* text,
                      size_t textChars);
