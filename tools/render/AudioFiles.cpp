#include "AudioFiles.h"

#include <algorithm>
#include <cstring>

namespace
{
juce::Result fail (const juce::String& message) { return juce::Result::fail (message); }

// "a, b or c"
juce::String oneOf (const juce::StringArray& items)
{
    if (items.size() < 2)
        return items.joinIntoString ({});

    return items.joinIntoString (", ", 0, items.size() - 1) + " or " + items[items.size() - 1];
}

// "FLAC" for JUCE's "FLAC file".
juce::String nameOf (const juce::AudioFormat& format) { return format.getFormatName().upToLastOccurrenceOf (" file", false, false); }

juce::AudioFormat* formatOf (const juce::File& file) { return audioFormats().findFormatForFileExtension (file.getFileExtension()); }

juce::String readableFormats()
{
    juce::StringArray names;
    for (const auto* format : audioFormats())
        names.add (nameOf (*format));

    return oneOf (names);
}

// The lossless ones among the registered formats.
juce::StringArray outputExtensions()
{
    juce::StringArray extensions;
    for (const auto* extension : { "wav", "aif", "aiff", "flac" })
        if (audioFormats().findFormatForFileExtension (extension) != nullptr)
            extensions.add (extension);

    return extensions;
}

bool stores (juce::AudioFormat* format, int bitsPerSample)
{
    return format != nullptr && format->getPossibleBitDepths().contains (bitsPerSample);
}

juce::String sampleFormatName (int bitsPerSample) { return juce::String (bitsPerSample) + (isFloatSampleFormat (bitsPerSample) ? "f" : ""); }

juce::String storableSampleFormats (const juce::File& file)
{
    juce::StringArray names;
    for (const auto bits : { 16, 24, 32 })
        if (canStore (file, bits))
            names.add (sampleFormatName (bits));

    return names.joinIntoString (", ");
}

// Passes a file to a reader and notes when its decoder finds the file at its end. libFLAC asks
// before every refill, and a complete file needs none past its end; a cut one leaves the
// reader padding the samples it could not decode with silence.
class EndWatchingStream final : public juce::InputStream
{
public:
    explicit EndWatchingStream (std::unique_ptr<juce::InputStream> sourceToWatch) : source (std::move (sourceToWatch)) {}

    bool endWasReached() const noexcept { return endReached; }
    void forgetEnd() noexcept { endReached = false; }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 position) override { return source->setPosition (position); }
    int read (void* destination, int maxBytes) override { return source->read (destination, maxBytes); }

    bool isExhausted() override
    {
        const auto exhausted = source->isExhausted();
        endReached = endReached || exhausted;
        return exhausted;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    bool endReached = false;
};

// Small enough to tell where a FLAC decoder ran dry to the sample at the standard FLAC block
// sizes, which are all multiples of 64.
constexpr int readBlockSize = 64;

// The samples read before the decoder ran dry or the reader failed.
juce::int64 readWhileDataLasts (juce::AudioFormatReader& reader, EndWatchingStream& stream, juce::AudioBuffer<float>& samples)
{
    stream.forgetEnd();

    for (int start = 0; start < samples.getNumSamples(); start += readBlockSize)
    {
        const auto length = juce::jmin (readBlockSize, samples.getNumSamples() - start);
        if (! reader.read (&samples, start, length, start, true, true) || stream.endWasReached())
            return start;
    }

    return samples.getNumSamples();
}

// For the formats that store their samples uncompressed in one chunk (WAV, AIFF): the samples
// the file's size leaves room for, up to the length from the header. A map fails only when
// not one sample is left.
std::optional<juce::int64> samplesInData (const juce::File& file)
{
    for (auto* format : audioFormats())
        if (std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped { format->createMemoryMappedReader (file) })
            return mapped->mapEntireFile() ? mapped->getMappedSection().getEnd() : 0;

    return std::nullopt;
}

juce::String lengthText (juce::int64 samples, double sampleRate)
{
    return juce::String (samples) + " samples (" + juce::String ((double) samples / sampleRate, 2) + " s)";
}

bool chunkIs (const char* header, int offset, const char* name, juce::uint32 size)
{
    return std::memcmp (header + offset, name, 4) == 0 && juce::ByteOrder::littleEndianInt (header + offset + 4) == size;
}

// JUCE writes float WAV data under the 16-byte fmt chunk of PCM data, without the fact chunk
// the WAVE format asks of every other kind of data, and strict readers warn about it. Ahead of
// that fmt chunk JUCE keeps a JUNK chunk as room for a later RF64 header: the 18-byte fmt
// chunk, the fact chunk and a shorter JUNK chunk fill the same bytes, so the samples stay where
// JUCE wrote them. A header laid out otherwise (RF64, whose ds64 chunk holds the length) is
// left as it is.
juce::Result writeNonPcmHeader (const juce::File& wavFile, juce::uint32 frames)
{
    constexpr int junkAt = 12, fmtAt = 72, dataAt = 96;
    char header[dataAt + 4] {};
    if (juce::FileInputStream (wavFile).read (header, (int) sizeof (header)) != (int) sizeof (header))
        return fail ("cannot read back " + wavFile.getFullPathName());

    const auto asJuceWritesFloat = std::memcmp (header, "RIFF", 4) == 0 && std::memcmp (header + 8, "WAVE", 4) == 0
                                   && chunkIs (header, junkAt, "JUNK", fmtAt - junkAt - 8) && chunkIs (header, fmtAt, "fmt ", 16)
                                   && juce::ByteOrder::littleEndianShort (header + fmtAt + 8) == 3 // IEEE float
                                   && std::memcmp (header + dataAt, "data", 4) == 0;
    if (! asJuceWritesFloat)
        return juce::Result::ok();

    juce::MemoryOutputStream chunks;
    chunks.write ("fmt ", 4);
    chunks.writeInt (18);
    chunks.write (header + fmtAt + 8, 16);
    chunks.writeShort (0); // no extension
    chunks.write ("fact", 4);
    chunks.writeInt (4);
    chunks.writeInt ((int) frames);
    chunks.write ("JUNK", 4);
    const auto junkSize = dataAt - junkAt - (int) chunks.getDataSize() - 4;
    chunks.writeInt (junkSize);
    chunks.writeRepeatedByte (0, (size_t) junkSize);

    juce::FileOutputStream out (wavFile);
    if (! out.openedOk() || ! out.setPosition (junkAt) || ! out.write (chunks.getData(), chunks.getDataSize()))
        return fail ("cannot write the header of " + wavFile.getFullPathName());

    out.flush();
    return out.getStatus();
}

juce::Result failCutShort (const juce::File& file, const juce::AudioFormatReader& reader, juce::int64 samplesHeld)
{
    return fail (file.getFileName() + " is cut short: its header claims " + lengthText (reader.lengthInSamples, reader.sampleRate)
                 + " but its data holds " + lengthText (samplesHeld, reader.sampleRate));
}
} // namespace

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

    auto input = file.createInputStream();
    if (input == nullptr)
        return fail ("cannot open " + file.getFullPathName());

    auto watched = std::make_unique<EndWatchingStream> (std::move (input));
    auto& stream = *watched;
    std::unique_ptr<juce::AudioFormatReader> reader (audioFormats().createReaderFor (std::move (watched)));
    if (reader == nullptr)
        return fail ("cannot read " + file.getFullPathName() + ": not a " + readableFormats() + " file");

    if (reader->numChannels < 1 || reader->numChannels > 2)
        return fail (file.getFileName() + " has " + juce::String (reader->numChannels) + " channels; only mono and stereo are supported");

    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        return fail (file.getFileName() + " is too long");

    if (const auto held = samplesInData (file).value_or (reader->lengthInSamples); held < reader->lengthInSamples)
        return failCutShort (file, *reader, held);

    if (reader->lengthInSamples < 1)
        return fail (file.getFileName() + " holds no samples");

    sampleRate = reader->sampleRate;
    bitsPerSample = (int) reader->bitsPerSample;
    samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (const auto held = readWhileDataLasts (*reader, stream, samples); held < reader->lengthInSamples)
        return failCutShort (file, *reader, held);

    return juce::Result::ok();
}

bool isFloatSampleFormat (int bitsPerSample) { return bitsPerSample == 32; }

juce::Result checkOutputFormat (const juce::String& extension)
{
    const auto extensions = outputExtensions();
    if (extensions.contains (extension, true))
        return juce::Result::ok();

    juce::StringArray names;
    for (const auto& written : extensions)
        names.add ("." + written);

    // Compressed and not among the lossless ones.
    auto* format = audioFormats().findFormatForFileExtension (extension);
    const auto why = format != nullptr && format->isCompressed() ? nameOf (*format) + " is lossy; " : juce::String();
    return fail (why + "outputs are " + oneOf (names) + " files");
}

juce::Result checkOutput (const juce::File& file, std::optional<int> bitsPerSample)
{
    if (auto result = checkOutputFormat (file.getFileExtension().substring (1)); result.failed())
        return fail ("cannot write " + file.getFileName() + ": " + result.getErrorMessage());

    if (bitsPerSample.has_value() && ! canStore (file, *bitsPerSample))
        return fail (nameOf (*formatOf (file)) + " cannot store " + sampleFormatName (*bitsPerSample) + " samples; it can store "
                     + storableSampleFormats (file));

    return juce::Result::ok();
}

bool canStore (const juce::File& file, int bitsPerSample)
{
    return stores (formatOf (file), bitsPerSample);
}

juce::String outputFormatsStoring (std::optional<int> bitsPerSample)
{
    juce::StringArray extensions;
    for (const auto& extension : outputExtensions())
        if (! bitsPerSample.has_value() || stores (audioFormats().findFormatForFileExtension (extension), *bitsPerSample))
            extensions.add (extension);

    return oneOf (extensions);
}

int storableBitsPerSample (const juce::File& file, int bitsPerSample)
{
    auto* format = formatOf (file);
    if (format == nullptr)
        return bitsPerSample;

    auto depths = format->getPossibleBitDepths();
    depths.sort();
    for (const auto depth : depths)
        if (depth >= bitsPerSample)
            return depth;

    return depths.getLast();
}

juce::Result writeAudio (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample)
{
    if (auto result = checkOutput (file, bitsPerSample); result.failed())
        return result;

    auto* format = formatOf (file);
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

    if (isFloatSampleFormat (bitsPerSample) && dynamic_cast<juce::WavAudioFormat*> (format) != nullptr)
        if (auto result = writeNonPcmHeader (temporary.getFile(), (juce::uint32) samples.getNumSamples()); result.failed())
            return result;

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

int samplesBeyondFullScale (const juce::AudioBuffer<float>& buffer)
{
    int count = 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* samples = buffer.getReadPointer (c);
        count += (int) std::count_if (samples, samples + buffer.getNumSamples(), [] (float sample) { return std::abs (sample) > 1.0f; });
    }

    return count;
}
