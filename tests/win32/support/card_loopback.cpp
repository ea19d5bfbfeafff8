// tests/win32/support/card_loopback.cpp — what the virtual sound card's capture streams hear: the
// render streams looped back through their routes' impulse responses, and a test's own signal.
#include "card_state.h"

using State = Virtual_Sound_Card::State;

// Streams that overlap at `frame` add up without clipping, so the sum can pass full scale; a frame
// that no matching stream covers yields 0, silence.
double State::RenderedAt(int rateHz, int channel, int64_t frame) const {
    double sum = 0;
    for (const auto& r : rendered) {
        if (r->rate != rateHz || r->firstFrame < 0 || channel < 0 || channel >= r->channels || frame < r->firstFrame ||
            frame >= r->firstFrame + r->Frames())
            continue;
        // Any depth other than 16 bits is scaled as 32-bit; a 16-bit sample of 16384 gives 0.5.
        const double scale = r->bitsPerSample == 16 ? 32768.0 : 2147483648.0;
        sum += r->At(frame - r->firstFrame, channel) / scale;
    }
    return sum;
}

void State::HeardByCapture(int rateHz, int channels, int64_t first, int64_t captureFirstFrame, int frames,
                           std::vector<double>& mix) const {
    mix.assign(static_cast<size_t>(frames) * channels, 0.0);
    std::vector<double> heard;   // what the route's render channel played over the frames it reaches
    for (const Card_Route& route : routes) {
        if (route.capture < 0 || route.capture >= channels || route.impulse.empty()) continue;
        // heard[m] is render frame oldest + m: the period's frames, reached back by every tap.
        const int64_t taps = static_cast<int64_t>(route.impulse.size());
        // With first 1000, latency 10 and 3 taps, oldest is 988: for i = 0, tap 0 reads heard[2],
        // frame 990, and tap 2 reads heard[0], frame 988.
        const int64_t oldest = first - route.latency - (taps - 1);
        heard.resize(static_cast<size_t>(frames + taps - 1));
        for (size_t m = 0; m < heard.size(); ++m) heard[m] = RenderedAt(rateHz, route.render, oldest + static_cast<int64_t>(m));
        for (int i = 0; i < frames; ++i) {
            double y = 0;
            for (int64_t k = 0; k < taps; ++k)
                if (route.impulse[k] != 0) y += route.impulse[k] * heard[static_cast<size_t>(i + taps - 1 - k)];
            // Added, not assigned, so that several routes can feed one capture channel.
            mix[static_cast<size_t>(i) * channels + route.capture] += y;
        }
    }
    if (captureSignal)
        for (int i = 0; i < frames; ++i) {
            // The signal counts from the capture's own frame 0, wherever that fell on the card's
            // clock. It runs under the card's lock, which is not recursive, so it must not call a
            // card method that takes it.
            const int64_t j = first + i - captureFirstFrame;
            for (int c = 0; c < channels; ++c) mix[static_cast<size_t>(i) * channels + c] += captureSignal(c, j);
        }
}

void Virtual_Sound_Card::AddLoopback(int renderChannel, int captureChannel, std::vector<double> impulse,
                                     int latencyFrames) {
    std::lock_guard<std::mutex> hold(state_->lock);
    // Nothing is checked here: HeardByCapture skips a route with an empty impulse or a capture
    // channel the stream lacks.
    state_->routes.push_back({renderChannel, captureChannel, std::move(impulse), latencyFrames});
}

void Virtual_Sound_Card::ClearLoopback() {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->routes.clear();
}

void Virtual_Sound_Card::SetCaptureSignal(std::function<double(int, int64_t)> source) {
    std::lock_guard<std::mutex> hold(state_->lock);
    // An empty function turns the signal off.
    state_->captureSignal = std::move(source);
}
