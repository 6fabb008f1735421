#include "HalfBandOversampler.h"
#include "dsp/FilterLanes.h"

#include <juce_dsp/juce_dsp.h>

#include <type_traits>

namespace
{
using Design = juce::dsp::FilterDesign<float>;
using Structure = Design::IIRPolyphaseAllpassStructure;
using Polynomial = juce::dsp::Polynomial<float>;

constexpr auto maxSections = HalfBandFilter::maxSections;
constexpr auto maxChannels = HalfBandFilter::maxChannels;

// The transition widths and stopbands of JUCE's maximum quality, per stage: the first stage,
// at the host rate, is the steepest.
struct StageDesign
{
    float upWidth, upStopbandDb, downWidth, downStopbandDb;
};

StageDesign designOfStage (int stage)
{
    const auto widthScale = stage == 0 ? 0.5f : 1.0f;
    return { 0.10f * widthScale, -90.0f + 10.0f * (float) stage,
             0.12f * widthScale, -75.0f + 10.0f * (float) stage };
}

// The polynomial of a path's sections, numerator or denominator, as JUCE multiplies them out.
std::pair<Polynomial, Polynomial> pathPolynomials (const decltype (Structure::directPath)& path)
{
    Polynomial numerator ({ 1.0f }), denominator ({ 1.0f });

    for (auto* section : path)
    {
        const auto* c = section->getRawCoefficients();

        if (section->getFilterOrder() == 1)
        {
            numerator = numerator.getProductWith (Polynomial ({ c[0], c[1] }));
            denominator = denominator.getProductWith (Polynomial ({ 1.0f, c[2] }));
        }
        else
        {
            numerator = numerator.getProductWith (Polynomial ({ c[0], c[1], c[2] }));
            denominator = denominator.getProductWith (Polynomial ({ 1.0f, c[3], c[4] }));
        }
    }

    return { numerator, denominator };
}

// The group delay at DC of the filter both paths make together, in samples of the stage's
// higher rate, from its phase at a very low frequency: JUCE's way, so the figure is the same.
float delayAtDc (const Structure& structure)
{
    const auto [numerator1, denominator1] = pathPolynomials (structure.directPath);
    const auto [numerator2, denominator2] = pathPolynomials (structure.delayedPath);
    auto numerator = numerator1.getProductWith (denominator2).getSumWith (numerator2.getProductWith (denominator1));
    auto denominator = denominator1.getProductWith (denominator2);

    juce::dsp::IIR::Coefficients<float> whole;
    whole.coefficients.clear();
    const auto inversion = 1.0f / denominator[0];

    for (int i = 0; i <= numerator.getOrder(); ++i)
        whole.coefficients.add (numerator[i] * inversion);

    for (int i = 1; i <= denominator.getOrder(); ++i)
        whole.coefficients.add (denominator[i] * inversion);

    constexpr double frequency = 0.0001;
    return static_cast<float> (-whole.getPhaseForFrequency (frequency, 1.0) / (frequency * juce::MathConstants<double>::twoPi));
}

// Keeps the allpass coefficients: the first section of the delayed path is the delay itself.
void takeCoefficients (HalfBandFilter& filter, const Structure& structure)
{
    const auto numSections = structure.directPath.size() + structure.delayedPath.size() - 1;
    jassert (numSections <= maxSections);
    filter.numSections = juce::jmin (numSections, maxSections);

    auto n = 0;
    for (auto i = 0; i < structure.directPath.size() && n < maxSections; ++i)
        filter.coefficients[(size_t) n++] = structure.directPath.getObjectPointer (i)->coefficients[0];

    for (auto i = 1; i < structure.delayedPath.size() && n < maxSections; ++i)
        filter.coefficients[(size_t) n++] = structure.delayedPath.getObjectPointer (i)->coefficients[0];
}

// Designs one stage's filters; gives its latency in samples of its higher rate.
float design (HalfBandStage& stage, const StageDesign& d)
{
    const auto up = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (d.upWidth, d.upStopbandDb);
    const auto down = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (d.downWidth, d.downStopbandDb);
    takeCoefficients (stage.up, up);
    takeCoefficients (stage.down, down);

    auto latency = delayAtDc (up);
    latency += delayAtDc (down);
    return latency;
}

// Where a pass reads or writes: channel c's frame i is at channel[c][i * step].
struct Frames
{
    std::array<float*, maxChannels> channel {};
    int step = 1;
};

Frames planar (float* const* channels, int numChannels) noexcept
{
    Frames frames;
    for (int c = 0; c < numChannels; ++c)
        frames.channel[(size_t) c] = channels[c];
    return frames;
}

Frames interleaved (float* samples, int numChannels) noexcept
{
    Frames frames;
    frames.step = numChannels;
    for (int c = 0; c < numChannels; ++c)
        frames.channel[(size_t) c] = samples + c;
    return frames;
}

// A stage's two paths for both channels side by side in one vector, so that all four
// recursions advance together: lanes 0 and 1 run the direct path of channels 0 and 1, lanes 2
// and 3 the delayed path. Each lane does exactly the arithmetic of JUCE's scalar loop. With one
// channel, lanes 1 and 3 idle at zero. (An 8-byte vector per path would cost a round trip
// through a general register after each operation: GCC clears its upper half that way.)
using Lanes = FilterLanes::Four;

constexpr size_t delayedLane = 2;

inline Lanes directOnly (Lanes updated, Lanes unchanged) noexcept
{
    return __builtin_shufflevector (updated, unchanged, 0, 1, 6, 7);
}

inline Lanes delayedInDirectLanes (Lanes x) noexcept
{
    return __builtin_shufflevector (x, x, 2, 3, 0, 1);
}

inline Lanes allpass (Lanes alpha, Lanes input, Lanes& state) noexcept
{
    const Lanes output = alpha * input + state;
    state = input - alpha * output;
    return output;
}

// Frame i of each channel into the direct lanes (and frame i + delayedOffset into the delayed
// ones), and back.
template <int numChannels>
inline Lanes read (const Frames& frames, int i, int delayedOffset) noexcept
{
    Lanes x {};
    for (size_t c = 0; c < numChannels; ++c)
    {
        x[c] = frames.channel[c][i * frames.step];
        x[delayedLane + c] = frames.channel[c][(i + delayedOffset) * frames.step];
    }
    return x;
}

template <int numChannels>
inline void write (const Frames& frames, int i, Lanes x, size_t firstLane) noexcept
{
    for (size_t c = 0; c < numChannels; ++c)
        frames.channel[c][i * frames.step] = x[firstLane + c];
}

// A filter's sections as numDirect slots of four lanes, the delayed path one slot short when
// the direct path has a section more; their states in locals for a block. The states go back,
// snapped to zero when tiny as JUCE does after each block, when the object goes.
template <int numChannels, int numSections>
struct RunningPaths
{
    static constexpr int numDirect = numSections - numSections / 2;
    static constexpr int numDelayed = numSections / 2;

    explicit RunningPaths (HalfBandFilter& f) noexcept : filter (f)
    {
        for (int n = 0; n < numDirect; ++n)
        {
            for (size_t c = 0; c < numChannels; ++c)
            {
                alpha[n][c] = filter.coefficients[(size_t) n];
                state[n][c] = filter.states[c][(size_t) n];

                if (n < numDelayed)
                {
                    alpha[n][delayedLane + c] = filter.coefficients[(size_t) (numDirect + n)];
                    state[n][delayedLane + c] = filter.states[c][(size_t) (numDirect + n)];
                }
            }
        }
    }

    ~RunningPaths()
    {
        for (int n = 0; n < numDirect; ++n)
        {
            for (size_t c = 0; c < numChannels; ++c)
            {
                keep (state[n][c], filter.states[c][(size_t) n]);

                if (n < numDelayed)
                    keep (state[n][delayedLane + c], filter.states[c][(size_t) (numDirect + n)]);
            }
        }
    }

    RunningPaths (const RunningPaths&) = delete;
    RunningPaths& operator= (const RunningPaths&) = delete;

    static void keep (float running, float& kept) noexcept
    {
        kept = running;
        juce::dsp::util::snapToZero (kept);
    }

    // Both paths' sections on lanes holding both paths' inputs; gives both paths' outputs.
    inline Lanes run (Lanes x) noexcept
    {
        for (int n = 0; n < numDirect; ++n)
        {
            const auto output = allpass (alpha[n], x, state[n]);
            x = n < numDelayed ? output : directOnly (output, x);
        }

        return x;
    }

    HalfBandFilter& filter;
    Lanes alpha[(size_t) numDirect] {};
    Lanes state[(size_t) numDirect] {};
};

// Each input frame becomes two: the direct path's output, then the delayed path's.
// Each pass is a function of its own: inlined together, GCC spilled some passes' states to the
// stack, which lengthened their recursions by a store and a load.
template <int numChannels, int numSections>
[[gnu::noinline]] void upPass (HalfBandStage& stage, const Frames& in, const Frames& out, int numFrames) noexcept
{
    RunningPaths<numChannels, numSections> paths (stage.up);

    for (int i = 0; i < numFrames; ++i)
    {
        const auto y = paths.run (read<numChannels> (in, i, 0));
        write<numChannels> (out, 2 * i, y, 0);
        write<numChannels> (out, 2 * i + 1, y, delayedLane);
    }
}

// Every two input frames become one: the mean of the direct path's output and the delayed
// path's from the frame before.
template <int numChannels, int numSections>
[[gnu::noinline]] void downPass (HalfBandStage& stage, const Frames& in, const Frames& out, int numFrames) noexcept
{
    RunningPaths<numChannels, numSections> paths (stage.down);

    Lanes held {};
    for (size_t c = 0; c < numChannels; ++c)
        held[c] = stage.heldDelayedOutput[c];

    for (int i = 0; i < numFrames; ++i)
    {
        const auto y = paths.run (read<numChannels> (in, 2 * i, 1));
        write<numChannels> (out, i, (held + y) * 0.5f, 0);
        held = delayedInDirectLanes (y);
    }

    for (size_t c = 0; c < numChannels; ++c)
        stage.heldDelayedOutput[c] = held[c];
}

// Calls pass with the channel and section counts as compile-time constants, so that the
// sections unroll and their states live in registers.
template <int numChannels, int count = maxSections, typename Pass>
void withSections (int numSections, Pass&& pass) noexcept
{
    if constexpr (count > 1)
    {
        if (numSections < count)
            return withSections<numChannels, count - 1> (numSections, pass);
    }

    pass (std::integral_constant<int, numChannels> {}, std::integral_constant<int, count> {});
}

template <typename Pass>
void withCounts (int numChannels, int numSections, Pass&& pass) noexcept
{
    if (numChannels >= 2)
        withSections<2> (numSections, pass);
    else
        withSections<1> (numSections, pass);
}

// Level 0 is the host block, numStages the oversampled block, a level in between the
// interleaved buffer.
Frames framesAt (HalfBandOversampler& oversampler, int level, const Frames& host) noexcept
{
    if (level == 0)
        return host;

    if (level == oversampler.numStages)
        return planar (oversampler.oversampled.getArrayOfWritePointers(), oversampler.numChannels);

    return interleaved (oversampler.between.data(), oversampler.numChannels);
}
}

void prepare (HalfBandOversampler& oversampler, int numChannels, int numStages, int blockSize)
{
    jassert (numChannels >= 1 && numChannels <= maxChannels);
    jassert (numStages >= 1 && numStages <= HalfBandOversampler::maxStages);

    oversampler.numChannels = juce::jlimit (1, maxChannels, numChannels);
    oversampler.numStages = juce::jlimit (1, HalfBandOversampler::maxStages, numStages);
    oversampler.factor = 1 << oversampler.numStages;
    oversampler.latencySamples = 0.0f;

    for (int s = 0; s < oversampler.numStages; ++s)
    {
        const auto stageLatency = design (oversampler.stages[(size_t) s], designOfStage (s));
        oversampler.latencySamples += stageLatency / (float) (2 << s);
    }

    oversampler.oversampled.setSize (oversampler.numChannels, blockSize * oversampler.factor);
    oversampler.between.assign ((size_t) (oversampler.numChannels * blockSize * 2), 0.0f);
    clearState (oversampler);
}

void clearState (HalfBandOversampler& oversampler) noexcept
{
    for (auto& stage : oversampler.stages)
    {
        stage.up.states = {};
        stage.down.states = {};
        stage.heldDelayedOutput = {};
    }
}

float* const* upsample (HalfBandOversampler& oversampler, const float* const* channels, int numChannels, int numSamples) noexcept
{
    jassert (numChannels <= oversampler.numChannels && numSamples * oversampler.factor <= oversampler.oversampled.getNumSamples());

    const auto host = planar (const_cast<float* const*> (channels), numChannels); // only read
    auto numFrames = numSamples;

    for (int s = 0; s < oversampler.numStages; ++s)
    {
        auto& stage = oversampler.stages[(size_t) s];
        const auto in = framesAt (oversampler, s, host);
        const auto out = framesAt (oversampler, s + 1, host);
        withCounts (numChannels, stage.up.numSections, [&] (auto lanes, auto sections)
                    { upPass<decltype (lanes)::value, decltype (sections)::value> (stage, in, out, numFrames); });
        numFrames *= 2;
    }

    return oversampler.oversampled.getArrayOfWritePointers();
}

void downsample (HalfBandOversampler& oversampler, float* const* channels, int numChannels, int numSamples) noexcept
{
    jassert (numChannels <= oversampler.numChannels && numSamples * oversampler.factor <= oversampler.oversampled.getNumSamples());

    const auto host = planar (channels, numChannels);
    auto numFrames = numSamples * oversampler.factor / 2;

    for (int s = oversampler.numStages - 1; s >= 0; --s)
    {
        auto& stage = oversampler.stages[(size_t) s];
        const auto in = framesAt (oversampler, s + 1, host);
        const auto out = framesAt (oversampler, s, host);
        withCounts (numChannels, stage.down.numSections, [&] (auto lanes, auto sections)
                    { downPass<decltype (lanes)::value, decltype (sections)::value> (stage, in, out, numFrames); });
        numFrames /= 2;
    }
}
