// Restores an arbitrary byte block as the plug-in state, reads the same bytes as a preset file
// and loads what it holds, saves the state again and processes audio with the result. A
// crash, a sanitizer report or a non-finite output sample is a failure.
//
// With NORVANE_FUZZ_SEEDS set to a folder, writes the seed corpus there instead: state blocks
// of real instances, and every factory preset document in the state framing and as file text.

#include "BufferChecks.h"
#include "processor/PluginProcessor.h"
#include "presets/PresetDocument.h"
#include "presets/PresetFolder.h"
#include "Processing.h"
#include "SignalSources.h"
#include "TemporaryHome.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

void writeSeed (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& block)
{
    folder.getChildFile (name).replaceWithData (block.getData(), block.getSize());
}

void writeSeeds (const juce::File& folder)
{
    folder.createDirectory();

    {
        NorvaneProcessor fresh;
        juce::MemoryBlock block;
        fresh.getStateInformation (block);
        writeSeed (folder, "state-fresh", block);
    }

    {
        NorvaneProcessor changed;
        const std::pair<const char*, float> values[] { { "inputGain", -3.5f }, { "outputGain", 4.2f }, { "mix", 63.0f },
                                                       { "warmth", 47.0f }, { "character", -38.0f }, { "transientSoftness", 22.0f },
                                                       { "attackSmooth", 81.0f }, { "spectralTilt", -64.0f }, { "presence", 3.7f },
                                                       { "cohesion", 55.0f }, { "stereoFocus", -17.0f }, { "oversampling", 2.0f } };
        for (const auto& [id, value] : values)
            TestSupport::setParameter (changed, id, value);

        changed.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
        juce::MemoryBlock block;
        changed.getStateInformation (block);
        writeSeed (folder, "state-every-parameter-changed", block);
    }

    for (const auto& preset : factoryPresets)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*factoryPresetDocument (preset), block);
        writeSeed (folder, "preset-" + juce::File::createLegalFileName (preset.name).replaceCharacter (' ', '-'), block);

        juce::MemoryOutputStream text;
        factoryPresetDocument (preset)->writeTo (text);
        writeSeed (folder, "preset-file-" + juce::File::createLegalFileName (preset.name).replaceCharacter (' ', '-'),
                   text.getMemoryBlock());
    }
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The processor writes its preset folder at construction: keep it out of the user's home.
    static const TemporaryHome home ("norvane-fuzz");

    // Kept until the process ends: libFuzzer leaves through exit(), after the framework's own
    // statics are gone, so the framework must not be shut down from a static destructor.
    static const auto* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);

    if (const auto* seeds = std::getenv ("NORVANE_FUZZ_SEEDS"))
    {
        writeSeeds (juce::File (seeds));
        std::exit (0);
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    NorvaneProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    processor.setStateInformation (data, (int) size);

    std::unique_ptr<juce::XmlElement> preset;
    if (PresetDocument::parse (data, size, preset).wasOk())
        if (SettingSet settings; PresetDocument::readSettings (*preset, processor.apvts, defaultSettings (processor.apvts), settings).wasOk())
            applySettings (processor.apvts, settings);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int n = 0; n < 4; ++n)
    {
        TestSupport::fillWithSines (block, n * blockSize);
        processor.processBlock (block, midi);

        if (! TestSupport::allFinite (block))
            std::abort();
    }

    return 0;
}
