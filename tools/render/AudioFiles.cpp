#include "AudioFiles.h"

namespace
{
juce::Result fail (const juce::String& message) { return juce::Result::fail (message); }
}

juce::AudioFormatManager& audioFormats()
{
    struct BasicFormats : juce::AudioFormatManager
    {
        BasicFormats() { registerBasicFormats(); }
    };

    static BasicFormats formats;
    return formats;
}

double audioSecondsOf (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (audioFormats().createReaderFor (file));
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return 0.0;

    return (double) reader->lengthInSamples / reader->sampleRate;
}

juce::Result readAudio (const juce::File& file, juce::AudioBuffer<float>& samples, double& sampleRate, int& bitsPerSample)
{
    if (! file.existsAsFile())
        return fail ("input file not found: " + file.getFullPathName());

    std::unique_ptr<juce::AudioFormatReader> reader (audioFormats().createReaderFor (file));
    if (reader == nullptr)
        return fail ("cannot read " + file.getFullPathName() + ": not a WAV, AIFF or FLAC file");

    if (reader->numChannels < 1 || reader->numChannels > 2)
        return fail (file.getFileName() + " has " + juce::String (reader->numChannels) + " channels; only mono and stereo are supported");

    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        return fail (file.getFileName() + " is too long");

    sampleRate = reader->sampleRate;
    bitsPerSample = (int) reader->bitsPerSample;
    samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&samples, 0, (int) reader->lengthInSamples, 0, true, true))
        return fail ("cannot read the audio of " + file.getFullPathName());

    return juce::Result::ok();
}

int storableBitsPerSample (const juce::File& file, int bitsPerSample)
{
    auto* format = audioFormats().findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        return bitsPerSample;

    auto depths = format->getPossibleBitDepths();
    depths.sort();
    for (int i = depths.size(); --i >= 0;)
        if (depths[i] <= bitsPerSample)
            return depths[i];

    return bitsPerSample;
}

juce::Result writeAudio (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample)
{
    auto* format = audioFormats().findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        return fail ("cannot write " + file.getFileName() + ": use a .wav, .aif, .aiff or .flac name");

    if (! format->getPossibleBitDepths().contains (bitsPerSample))
        return fail (format->getFormatName() + " cannot store " + juce::String (bitsPerSample) + "-bit samples");

    juce::TemporaryFile temporary (file);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            return fail ("cannot write to " + file.getParentDirectory().getFullPathName());

        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate,
                                                                                  (unsigned int) samples.getNumChannels(),
                                                                                  bitsPerSample, {}, 0));
        if (writer == nullptr)
            return fail ("cannot write " + file.getFileName() + " as " + format->getFormatName()
                         + " at " + juce::String (sampleRate) + " Hz");

        // The writer owns the stream now and completes the file when it is deleted; only some
        // formats can flush before that.
        stream.release();
        if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
            return fail ("writing " + file.getFileName() + " failed");
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot replace " + file.getFullPathName());

    return juce::Result::ok();
}

Level levelOf (const juce::AudioBuffer<float>& buffer)
{
    double sumSquares = 0.0;
    float peak = 0.0f;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* samples = buffer.getReadPointer (c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            peak = juce::jmax (peak, std::abs (samples[i]));
            sumSquares += (double) samples[i] * samples[i];
        }
    }

    const auto count = juce::jmax (1, buffer.getNumChannels() * buffer.getNumSamples());
    return { juce::Decibels::gainToDecibels (peak, -200.0f),
             juce::Decibels::gainToDecibels ((float) std::sqrt (sumSquares / count), -200.0f) };
}
