// fuzz/res_image_fuzz.cpp — the RES reader: files are recognised by their exact length, so
// the input is laid over an image of the length its first byte chooses (its head at the
// start, its last 28 bytes as the fields at the end), which lets a short seed stand for a
// whole capture. An accepted image's fields are in range, and its conversion into the two
// impulse channels is finite.
#include <algorithm>
#include <vector>

#include "fuzz_checks.h"
#include "measure/mls_capture.h"
#include "measure/mls_files.h"
#include "platform/dimensions.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static std::vector<uint8_t> image(Res_Max_File_Bytes);
    static std::vector<uint8_t> capture(Mls_Capture_Bytes);
    static std::vector<float> ref(Impulse_Floats), meas(Impulse_Floats);
    Fuzz_Bytes in{data, size};
    const unsigned choice = in.Byte();
    const size_t sizes[5] = {Res_Capture_Bytes_16Bit + Res_Two_Field_Extra, Res_Capture_Bytes_16Bit + Res_Three_Field_Extra,
                             Res_Capture_Bytes_24Bit + Res_Two_Field_Extra, Res_Capture_Bytes_24Bit + Res_Three_Field_Extra,
                             in.size};
    const size_t length = std::min(sizes[choice % 5], image.size());
    const int pageSample24Bit = choice >> 3 & 1;
    const int32_t offsetSlots = static_cast<int32_t>(in.Byte() << 8 | in.Byte()) * 3;
    std::fill(image.begin(), image.begin() + length, 0);
    const size_t tail = std::min<size_t>({in.size, Res_Three_Field_Extra, length});
    std::copy(in.data, in.data + std::min(in.size - tail, length - tail), image.begin());
    std::copy(in.data + in.size - tail, in.data + in.size, image.begin() + (length - tail));

    Res_Fields fields{-1, -1, -1, -1};
    const Res_Kind kind = ParseResImage(image.data(), length, pageSample24Bit, fields);
    if (kind != Res_Kind::Recognised) {
        Require(fields.rateIndex == -1, "an image not recognised set its fields");
        return 0;
    }
    Require(fields.sample24Bit == pageSample24Bit, "width");
    Require(fields.rateIndex >= 0 && fields.rateIndex <= 2 && fields.lengthIndex >= 0 && fields.lengthIndex <= 5,
            "fields out of range");
    Require(fields.captureBytes == ResCaptureBytes(fields.sample24Bit), "capture bytes");
    std::fill(capture.begin(), capture.end(), 0);
    std::copy(image.begin(), image.begin() + fields.captureBytes, capture.begin());
    const Mls_Capture_Peaks peaks =
        ConvertMlsChannels(capture.data(), fields.sample24Bit, offsetSlots, 1, -1, ref.data(), meas.data());
    RequireFinite(&peaks.reference, 1, "Mls_Ref_Peak");
    RequireFinite(&peaks.microphone, 1, "Mls_In_Peak");
    RequireFinite(ref.data(), Mls_Converted_Frames, "Ref_Impulse");
    RequireFinite(meas.data(), Mls_Converted_Frames, "Meas_Impulse");
    return 0;
}
