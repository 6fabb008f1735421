/*
 * Designs half-band polyphase allpass filters with JUCE's FilterDesign, keeps only one coefficient
 * per allpass section, and runs the filters stage by stage. prepare designs every stage, adds
 * their DC group delays, converted to host samples, into latencySamples, and sizes the buffers.
 * upsample goes from the host block up to the oversampled buffer, and downsample runs the same
 * levels in reverse. Both pass through the interleaved between buffer at any middle level.
 * clearState zeroes only the filter states, so the designs stay as prepare left them.
 */
#include "HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <type_traits>

namespace
{
using Design = juce::dsp::FilterDesign<float>;
using Structure = Design::IIRPolyphaseAllpassStructure;
using Polynomial = juce::dsp::Polynomial<float>;

using namespace HalfBandPasses;

// The transition widths and stopbands of JUCE's maximum quality, per stage: the first stage,
// at the host rate, is the steepest.
struct StageDesign
{
    float upWidth, upStopbandDb, downWidth, downStopbandDb;
};

StageDesign designOfStage (int stage)
{
    // Stage 0 gets half the transition width, and each later stage relaxes both stopbands by 10
    // dB. For example, stage 0 up is 0.05 wide at -90 dB, and stage 1 up is 0.10 wide at -80 dB.
    const auto widthScale = stage == 0 ? 0.5f : 1.0f;
    return { 0.10f * widthScale, -90.0f + 10.0f * (float) stage,
             0.12f * widthScale, -75.0f + 10.0f * (float) stage };
}

// The polynomial of a path's sections, numerator or denominator, as JUCE multiplies them out.
std::pair<Polynomial, Polynomial> pathPolynomials (const decltype (Structure::directPath)& path)
{
    // Both products start from the constant 1, so after the first section they equal that
    // section's own polynomials.
    Polynomial numerator ({ 1.0f }), denominator ({ 1.0f });

    for (auto* section : path)
    {
        const auto* c = section->getRawCoefficients();

        // First-order sections store b0, b1, a1, and second-order ones b0, b1, b2, a1, a2; the
        // leading denominator term 1 is implied.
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
    // The two paths add as fractions: N1/D1 + N2/D2 = (N1 D2 + N2 D1) / (D1 D2).
    auto numerator = numerator1.getProductWith (denominator2).getSumWith (numerator2.getProductWith (denominator1));
    auto denominator = denominator1.getProductWith (denominator2);

    juce::dsp::IIR::Coefficients<float> whole;
    whole.coefficients.clear();
    // Dividing by the leading denominator term normalises it to 1. That term is then left out, as
    // the coefficient list holds the b terms followed by a1 onwards.
    const auto inversion = 1.0f / denominator[0];

    for (int i = 0; i <= numerator.getOrder(); ++i)
        whole.coefficients.add (numerator[i] * inversion);

    for (int i = 1; i <= denominator.getOrder(); ++i)
        whole.coefficients.add (denominator[i] * inversion);

    constexpr double frequency = 0.0001;
    // Group delay is minus the phase over the angular frequency. At frequency 0.0001 with a rate
    // of 1, this stands in for the delay at DC.
    return static_cast<float> (-whole.getPhaseForFrequency (frequency, 1.0) / (frequency * juce::MathConstants<double>::twoPi));
}

// Keeps the allpass coefficients: the first section of the delayed path is the delay itself.
void takeCoefficients (HalfBandFilter& filter, const Structure& structure)
{
    // The delayed path's first section is the delay, so it is skipped: 3 direct sections and 3
    // delayed ones give 5 coefficients.
    const auto numSections = structure.directPath.size() + structure.delayedPath.size() - 1;
    jassert (numSections <= maxSections);
    // Without assertions, sections beyond maxSections are dropped instead of written past the
    // array.
    filter.numSections = juce::jmin (numSections, maxSections);

    auto n = 0;
    // Direct-path coefficients come first, then the delayed path's from its second section on; the
    // passes depend on this order.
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

    // A stage's latency is that of its up and down filters together, in samples of the stage's
    // higher rate.
    auto latency = delayAtDc (up);
    latency += delayAtDc (down);
    return latency;
}

// Level 0 is the host block, numStages the oversampled block, a level in between the
// interleaved buffer.
Frames framesAt (HalfBandOversampler& oversampler, int level, const Frames& host) noexcept
{
    // With two stages, level 1 is the interleaved between buffer, so both middle steps of a round
    // trip go through it.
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
    // The factor is 2 to the number of stages: 2 for one stage, 4 for two.
    oversampler.factor = 1 << oversampler.numStages;
    oversampler.latencySamples = 0.0f;

    for (int s = 0; s < oversampler.numStages; ++s)
    {
        const auto stageLatency = design (oversampler.stages[(size_t) s], designOfStage (s));
        // Stage s runs at 2^(s+1) times the host rate, so its latency is divided by 2, then 4, to
        // give host samples. For example, stage latencies of 6 and 8 give 3 + 2 = 5.
        oversampler.latencySamples += stageLatency / (float) (2 << s);
    }

    oversampler.oversampled.setSize (oversampler.numChannels, blockSize * oversampler.factor);
    // Room for one block at twice the host rate, interleaved: channels times blockSize times 2
    // floats.
    oversampler.between.assign ((size_t) (oversampler.numChannels * blockSize * 2), 0.0f);
    clearState (oversampler);
}

// Clears the stage and designs it with stage 1's widths and stopbands, not stage 0's steeper ones.
float designHostRateStage (HalfBandStage& stage)
{
    stage = {};
    return design (stage, designOfStage (1));
}

void clearState (HalfBandOversampler& oversampler) noexcept
{
    for (auto& stage : oversampler.stages)
    {
        // Only the running states are zeroed; the coefficients designed in prepare stay.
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
        // The lambda gets the channel and section counts as types with a constant ::value, so
        // upPass is compiled for each pair of counts.
        withCounts (numChannels, stage.up.numSections, [&] (auto lanes, auto sections)
                    { upPass<decltype (lanes)::value, decltype (sections)::value> (stage, in, out, numFrames); });
        // Each stage doubles the frame count: 64 host samples become 128 and then 256 at 4x.
        numFrames *= 2;
    }

    return oversampler.oversampled.getArrayOfWritePointers();
}

void downsample (HalfBandOversampler& oversampler, float* const* channels, int numChannels, int numSamples) noexcept
{
    jassert (numChannels <= oversampler.numChannels && numSamples * oversampler.factor <= oversampler.oversampled.getNumSamples());

    const auto host = planar (channels, numChannels);
    // numFrames counts each stage's lower-rate frames, as in upsample: for 64 host samples at 4x,
    // 128 for the top stage and then 64.
    auto numFrames = numSamples * oversampler.factor / 2;

    for (int s = oversampler.numStages - 1; s >= 0; --s)
    {
        auto& stage = oversampler.stages[(size_t) s];
        const auto in = framesAt (oversampler, s + 1, host);
        const auto out = framesAt (oversampler, s, host);
        // The stages run from the top down, so the oversampled buffer is filtered into between
        // first and then into the host channels.
        withCounts (numChannels, stage.down.numSections, [&] (auto lanes, auto sections)
                    { downPass<decltype (lanes)::value, decltype (sections)::value> (stage, in, out, numFrames); });
        numFrames /= 2;
    }
}
