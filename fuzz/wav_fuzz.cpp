// fuzz/wav_fuzz.cpp — a WAV file walked as the player and the impulse import walk it: the
// walk never reads past the file, its data chunk lies inside the file, a refusal names its
// reason in a terminated text, and the impulse samples unpacked from the chunk are finite.
#include <algorithm>
#include <vector>

#include "fuzz_checks.h"
#include "measure/mls_files.h"
#include "player/wav_chunks.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static std::vector<float> impulse(262144);
    Wav_Memory memory{data, size};
    const Wav_Walk walk = WalkWavChunks(MemoryWavSource(memory));
    if (walk.failure != Wav_Walk_Failure::None) {
        const char* message = WavWalkMessage(walk.failure);
        Require(message != nullptr, "a failed walk without a message");
        return 0;
    }
    Require(walk.dataOffset <= size && walk.dataHeld <= size - walk.dataOffset, "data chunk outside the file");
    Require(walk.dataHeld <= walk.dataDeclared, "more data held than declared");

    int32_t sampling = -1, inputs = -1, width = -1;
    char message[256];
    std::memset(message, 'x', sizeof message);
    if (!CheckWavFields(walk.format, Wav_Settings{&sampling, &inputs, &width}, message, sizeof message))
        RequireTerminated(message, sizeof message, "refusal text");
    else
        Require(WavFrameBytes(walk.format) == walk.format.blockAlign, "a passing format's frame");

    for (bool left : {true, false}) {
        const int n = UnpackWavImpulse(data + walk.dataOffset, walk.dataHeld, walk.format.channels, left, impulse.data(),
                                       static_cast<int>(impulse.size()));
        Require(n >= 0 && n <= static_cast<int>(impulse.size()), "sample count");
        RequireFinite(impulse.data(), static_cast<size_t>(n), "WAV impulse sample");
        float peak = 0.0f;
        for (int i = 0; i < n; ++i) peak = std::max(peak, std::fabs(impulse[i]));
        Require(peak <= 32768.0f, "a 24-bit sample beyond full scale");
    }
    return 0;
}
