// player/wasapi_format.cpp — stream formats, buffer durations and status-line texts.
#include "player/wasapi_format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "network/axes.h"

namespace {

// Turns small setting indexes and result codes into the numbers and texts that opening an audio
// stream needs, by lookup in constant tables and with no state kept between calls. The format
// functions check index and rate first and only then fill the caller's record through MakeFormat.
// Duration lookups use two special values: 0 is a gap that ChooseStreamDuration fills with the
// device minimum, and -1 is an unknown rate or size. A status text goes from ChooseStatusText to
// TextsOfLine, which picks a table, then through a scan by result code to snprintf, with the table
// string as the format.
const char* const Rate_Texts[3] = {"44100", "48000", "96000"};

// Derives the two dependent sizes from the rest and checks nothing itself, so callers filter mode
// and rate first. Two channels at 48000 Hz in 32-bit containers give a blockAlign of 2 * 32 / 8 =
// 8 bytes and 8 * 48000 = 384000 bytes per second.
Stream_Format MakeFormat(int channels, int rate, int bits, int validBits, uint32_t mask) {
    Stream_Format f{};
    f.channels = static_cast<uint16_t>(channels);
    f.samplesPerSec = static_cast<uint32_t>(rate);
    f.bitsPerSample = static_cast<uint16_t>(bits);
    f.validBitsPerSample = static_cast<uint16_t>(validBits);
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    // Needs blockAlign set above. The largest case here, 16 channels of 32 bits at 96000 Hz, is 64
    // * 96000 = 6144000 and fits 32 bits easily.
    f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
    f.channelMask = mask;
    return f;
}

// Exact matches only. The same three rates appear in Rate_Texts and in the duration switches
// below, so a new rate has to be added in each place.
bool KnownRate(int rate) { return rate == 44100 || rate == 48000 || rate == 96000; }

struct Coded_Text_Entry {
    int32_t code;
    // Used as a printf format with one int argument, so it may hold at most one %d, and a literal
    // percent sign would have to be doubled.
    const char* text;
};

// One status line: its texts by result code, and for the success text a number to print.
struct Line_Texts {
    const Coded_Text_Entry* texts;
    int count;
};

// Takes the count from the array type, so adding a table entry needs no second edit; a plain
// pointer does not compile here.
template <size_t N>
constexpr Line_Texts Line(const Coded_Text_Entry (&texts)[N]) { return {texts, static_cast<int>(N)}; }

// S_FALSE is a COM success code (already initialized on this thread), yet it differs from Hr::Ok
// and therefore needs an entry of its own.
const Coded_Text_Entry Line1[] = {{Hr::Ok, "CoInitializeEx OK"},
                            {Hr::False, "CoInitializeEx S_FALSE"},
                            {Hr::ChangedMode, "CoInitializeEx RPC_E_CHANGED_MODE"}};
const Coded_Text_Entry Line2[] = {{Hr::Ok, "CoCreateInstance OK"},
                            {Hr::ClassNotReg, "CoCreateInstance REGDB_E_CLASSNOTREG"},
                            {Hr::NoAggregation, "CoCreateInstance CLASS_E_NOAGGREGATION"},
                            {Hr::NoInterface, "CoCreateInstance E_NOINTERFACE"},
                            {Hr::Pointer, "CoCreateInstance E_POINTER"}};
// Holds the same codes as Line3Device; only the name of the call differs, because the capture sets
// report the default endpoint and the render sets a device.
const Coded_Text_Entry Line3Default[] = {{Hr::Ok, "GetDefaultAudioEndpoint OK"},
                                   {Hr::Pointer, "GetDefaultAudioEndpoint E_POINTER"},
                                   {Hr::InvalidArg, "GetDefaultAudioEndpoint E_INVALIDARG"},
                                   {Hr::NotFound, "GetDefaultAudioEndpoint E_NOTFOUND"},
                                   {Hr::OutOfMemory, "GetDefaultAudioEndpoint E_OUTOFMEMORY"}};
const Coded_Text_Entry Line3Device[] = {{Hr::Ok, "GetDevice OK"},
                                  {Hr::Pointer, "GetDevice E_POINTER"},
                                  {Hr::InvalidArg, "GetDevice E_INVALIDARG"},
                                  {Hr::NotFound, "GetDevice E_NOTFOUND"},
                                  {Hr::OutOfMemory, "GetDevice E_OUTOFMEMORY"}};
const Coded_Text_Entry Line4[] = {{Hr::Ok, "Activate OK"},
                            {Hr::NoInterface, "Activate E_NOINTERFACE"},
                            {Hr::Pointer, "Activate E_POINTER"},
                            {Hr::InvalidArg, "Activate E_INVALIDARG"},
                            {Hr::OutOfMemory, "Activate E_OUTOFMEMORY"},
                            {Hr::DeviceInvalidated, "Activate AUDCLNT_E_DEVICE_INVALIDATED"}};
// Only success has a text. A failure code finds no entry, so the caller's text stays as it was.
const Coded_Text_Entry Line5[] = {{Hr::Ok, "GetDevicePeriod OK, %d ms Period"}};
const Coded_Text_Entry Line6Capturing[] = {
    {Hr::Ok, "Capturing IsFormatSupported OK"},
    {Hr::UnsupportedFormat, "Capturing AUDCLNT_E_UNSUPPORTED_FORMAT"},
    {Hr::Pointer, "Capturing E_POINTER"},
    {Hr::InvalidArg, "Capturing E_INVALIDARG"},
    {Hr::DeviceInvalidated, "Capturing AUDCLNT_E_DEVICE_INVALIDATED"},
    {Hr::ServiceNotRunning, "Capturing AUDCLNT_E_SERVICE_NOT_RUNNING"}};
const Coded_Text_Entry Line6Rendering[] = {
    {Hr::Ok, "Rendering IsFormatSupported OK"},
    {Hr::UnsupportedFormat, "Rendering AUDCLNT_E_UNSUPPORTED_FORMAT"},
    {Hr::Pointer, "Rendering E_POINTER"},
    {Hr::InvalidArg, "Rendering E_INVALIDARG"},
    {Hr::DeviceInvalidated, "Rendering AUDCLNT_E_DEVICE_INVALIDATED"},
    {Hr::ServiceNotRunning, "Rendering AUDCLNT_E_SERVICE_NOT_RUNNING"}};
// Failures print the bare code name here, while Line6MeasureRender puts the call's name in front
// of each.
const Coded_Text_Entry Line6MeasureCapture[] = {{Hr::Ok, "IsFormatSupported OK"},
                                          {Hr::UnsupportedFormat, "AUDCLNT_E_UNSUPPORTED_FORMAT"},
                                          {Hr::Pointer, "E_POINTER"},
                                          {Hr::InvalidArg, "E_INVALIDARG"},
                                          {Hr::DeviceInvalidated, "AUDCLNT_E_DEVICE_INVALIDATED"},
                                          {Hr::ServiceNotRunning, "AUDCLNT_E_SERVICE_NOT_RUNNING"}};
const Coded_Text_Entry Line6MeasureRender[] = {
    {Hr::Ok, "IsFormatSupported OK"},
    {Hr::UnsupportedFormat, "IsFormatSupported AUDCLNT_E_UNSUPPORTED_FORMAT"},
    {Hr::Pointer, "IsFormatSupported E_POINTER"},
    {Hr::InvalidArg, "IsFormatSupported E_INVALIDARG"},
    {Hr::DeviceInvalidated, "IsFormatSupported AUDCLNT_E_DEVICE_INVALIDATED"},
    {Hr::ServiceNotRunning, "IsFormatSupported AUDCLNT_E_SERVICE_NOT_RUNNING"}};
// The number is the duration in 100-ns units, printed unconverted: 106667 gives "Initialize OK,
// 106667 Duration".
const Coded_Text_Entry Line7[] = {
    {Hr::Ok, "Initialize OK, %d Duration"},
    {Hr::AlreadyInitialized, "Initialize AUDCLNT_E_ALREADY_INITIALIZED"},
    {Hr::WrongEndpointType, "Initialize AUDCLNT_E_WRONG_ENDPOINT_TYPE"},
    {Hr::BufferSizeNotAligned, "Initialize AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED"},
    {Hr::BufferSizeError, "Initialize AUDCLNT_E_BUFFER_SIZE_ERROR"},
    {Hr::CpuUsageExceeded, "Initialize AUDCLNT_E_CPUUSAGE_EXCEEDED"},
    {Hr::DeviceInvalidated, "Initialize AUDCLNT_E_DEVICE_INVALIDATED"},
    {Hr::DeviceInUse, "Initialize AUDCLNT_E_DEVICE_IN_USE"},
    {Hr::EndpointCreateFailed, "Initialize AUDCLNT_E_ENDPOINT_CREATE_FAILED"},
    {Hr::InvalidDevicePeriod, "Initialize AUDCLNT_E_INVALID_DEVICE_PERIOD"},
    {Hr::UnsupportedFormat, "Initialize AUDCLNT_E_UNSUPPORTED_FORMAT"},
    {Hr::ExclusiveModeNotAllowed, "Initialize AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED"},
    {Hr::BufDurationPeriodNotEqual, "Initialize AUDCLNT_E_BUFDURATION_PERIOD_NOT_EQUAL"},
    {Hr::ServiceNotRunning, "Initialize AUDCLNT_E_SERVICE_NOT_RUNNING"},
    {Hr::Pointer, "Initialize E_POINTER"},
    {Hr::InvalidArg, "Initialize E_INVALIDARG"},
    {Hr::OutOfMemory, "Initialize E_OUTOFMEMORY"}};
// CreateEvent reports failure through a null handle and not an HRESULT, so one general code stands
// for every failure.
const Coded_Text_Entry Line8[] = {{Hr::Ok, "CreateEvent OK"}, {Hr::Fail, "E_FAIL"}};
const Coded_Text_Entry Line9[] = {
    {Hr::Ok, "SetEventHandle OK"},
    {Hr::InvalidArg, "SetEventHandle E_INVALIDARG"},
    {Hr::EventHandleNotExpected, "SetEventHandle AUDCLNT_E_EVENTHANDLE_NOT_EXPECTED"},
    {Hr::NotInitialized, "SetEventHandle AUDCLNT_E_NOT_INITIALIZED"},
    {Hr::DeviceInvalidated, "SetEventHandle AUDCLNT_E_DEVICE_INVALIDATED"},
    {Hr::ServiceNotRunning, "SetEventHandle AUDCLNT_E_SERVICE_NOT_RUNNING"}};
const Coded_Text_Entry Line10[] = {{Hr::Ok, "GetBufferSize OK, %d Frames"},
                             {Hr::NotInitialized, "GetBufferSize AUDCLNT_E_NOT_INITIALIZED"},
                             {Hr::ServiceNotRunning, "GetBufferSize AUDCLNT_E_SERVICE_NOT_RUNNING"},
                             {Hr::Pointer, "GetBufferSize E_POINTER"}};
const Coded_Text_Entry Line11[] = {{Hr::Ok, "GetService OK"},
                             {Hr::NoInterface, "GetService E_NOINTERFACE"},
                             {Hr::NotInitialized, "GetService AUDCLNT_E_NOT_INITIALIZED"},
                             {Hr::WrongEndpointType, "GetService AUDCLNT_E_WRONG_ENDPOINT_TYPE"},
                             {Hr::DeviceInvalidated, "GetService AUDCLNT_E_DEVICE_INVALIDATED"},
                             {Hr::ServiceNotRunning, "GetService AUDCLNT_E_SERVICE_NOT_RUNNING"}};
const Coded_Text_Entry Line12[] = {{Hr::Ok, "Start OK"},
                             {Hr::NotInitialized, "Start AUDCLNT_E_NOT_INITIALIZED"},
                             {Hr::ServiceNotRunning, "Start AUDCLNT_E_SERVICE_NOT_RUNNING"},
                             {Hr::Pointer, "Start E_POINTER"}};

Line_Texts TextsOfLine(Status_Text_Set set, int line) {
    const bool capture = set == Texts_Playback_Capture || set == Texts_Measurement_Capture;
    switch (line) {
    case 1: return Line(Line1);
    case 2: return Line(Line2);
    case 3: return capture ? Line(Line3Default) : Line(Line3Device);
    case 4: return Line(Line4);
    case 5: return Line(Line5);
    case 6:
        switch (set) {
        case Texts_Playback_Capture: return Line(Line6Capturing);
        case Texts_Playback_Render: return Line(Line6Rendering);
        case Texts_Measurement_Capture: return Line(Line6MeasureCapture);
        case Texts_Measurement_Render: return Line(Line6MeasureRender);
        }
        // Reached only by a set value outside the enum. As with an unknown line number below, the
        // zero count keeps the caller's loop from touching the null pointer.
        return {nullptr, 0};
    case 7: return Line(Line7);
    case 8: return Line(Line8);
    case 9: return Line(Line9);
    case 10: return Line(Line10);
    case 11: return Line(Line11);
    case 12: return Line(Line12);
    }
    return {nullptr, 0};
}

}  // namespace

// Parses the text and keeps no second list of numbers, so the rate shown and the rate used cannot
// drift apart.
int SamplingRateOfIndex(int samplingIndex) {
    if (samplingIndex < 0 || samplingIndex > 2) return 0;
    return atoi(Rate_Texts[samplingIndex]);
}

int BlockFramesOfSize(int bufferSizeIndex) {
    return BlockFramesOf(bufferSizeIndex);
}

// 24-bit samples travel in 32-bit containers, 16-bit ones in containers of their own size. Mode 2
// with 24 bits at 96000 Hz gives 8 channels, 32 bytes per frame and mask 0x63F.
bool CaptureStreamFormat(int inputsMode, int sample24Bit, int rate, Stream_Format& out) {
    static const int channels[4] = {2, 12, 8, 12};
    // 0x3 is front left and right; 0x63F has eight bits set, one for each channel of mode 2. The
    // two 12-channel modes set every bit.
    static const uint32_t masks24[4] = {0x3, 0xFFFFFFFFu, 0x63F, 0xFFFFFFFFu};
    // Has to come before the table lookups, which index with inputsMode directly.
    if (inputsMode < 0 || inputsMode > 3 || !KnownRate(rate)) return false;
    // The 16-bit stream declares the stereo mask whatever its channel count.
    out = sample24Bit ? MakeFormat(channels[inputsMode], rate, 32, 24, masks24[inputsMode])
                      : MakeFormat(channels[inputsMode], rate, 16, 16, 0x3);
    return true;
}

// Offers no 16-bit variant: every layout uses 24 valid bits in 32. Layout 1 has 16 channels, one
// per bit of 0xFFFF, and 64-byte frames; layout 2 has 10 channels and 40-byte frames.
bool RenderStreamFormat(int outputLayout, int rate, Stream_Format& out) {
    static const int channels[3] = {8, 16, 10};
    static const uint32_t masks[3] = {0x63F, 0xFFFF, 0xFFFFFFFFu};
    if (outputLayout < 0 || outputLayout > 2 || !KnownRate(rate)) return false;
    out = MakeFormat(channels[outputLayout], rate, 32, 24, masks[outputLayout]);
    return true;
}

bool MeasurementStreamFormat(int sample24Bit, int rate, Stream_Format& out) {
    if (!KnownRate(rate)) return false;
    out = sample24Bit ? MakeFormat(2, rate, 32, 24, 0x3) : MakeFormat(2, rate, 16, 16, 0x3);
    return true;
}

int64_t PlaybackBlockDuration(int rate, int bufferSizeIndex) {
    // One block of 512 << index frames; 0 where the device's minimum period stands in.
    static const int64_t at44100[4] = {116100, 232200, 464400, 0};
    // Values are frames * 10000000 / rate, rounded up: 1024 frames at 48000 Hz last 213333.3 units
    // and are stored as 213334.
    static const int64_t at48000[4] = {106667, 213334, 426667, 0};
    // Shifted by one place against the 48000 row, since twice the frames at twice the rate last
    // equally long; the gap is therefore at the smallest size, not the largest.
    static const int64_t at96000[4] = {0, 106667, 213334, 426667};
    // Must not answer 0 here, because ChooseStreamDuration would take that as a request for the
    // device minimum.
    if (bufferSizeIndex < 0 || bufferSizeIndex > 3) return -1;
    switch (rate) {
    case 44100: return at44100[bufferSizeIndex];
    case 48000: return at48000[bufferSizeIndex];
    case 96000: return at96000[bufferSizeIndex];
    }
    return -1;
}

// Replaces only 0. A -1 from the lookup passes straight through, so the caller has to catch it.
// With a device minimum of 30000, a table value of 0 gives 30000 (3 ms).
int64_t ChooseStreamDuration(int64_t tableDuration, int64_t deviceMinimumPeriod) {
    return tableDuration == 0 ? deviceMinimumPeriod : tableDuration;
}

// Matches PlaybackBlockDuration at size index 1 for each rate, so the two have to change together.
int64_t MeasurementPacketDuration(int rate) {
    switch (rate) {
    case 44100: return 232200;
    case 48000: return 213334;
    case 96000: return 106667;
    }
    return -1;
}

bool ChooseStatusText(Status_Text_Set set, int line, int32_t result, int64_t value, char* text,
                      size_t textChars) {
    if (!text || textChars == 0) return false;
    const Line_Texts texts = TextsOfLine(set, line);
    for (int i = 0; i < texts.count; ++i) {
        // Codes are unique within each table, so the first match is the only one.
        if (texts.texts[i].code != result) continue;
        int number = static_cast<int>(value);
        // Integer division drops the fraction: 30000 prints as 3 and 26666 as 2.
        if (line == 5) number = static_cast<int>(value / 10000);  // 100-ns units to whole ms
        // The number is passed even to texts without a %d, where printf ignores the surplus
        // argument. A text longer than the buffer is cut and still terminated.
        snprintf(text, textChars, texts.texts[i].text, number);
        return true;
    }
    return false;
}
