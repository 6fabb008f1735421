#include "HostedPlugin.h"
#include "ReferenceRender.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <map>

// JUCE's LV2 hosting makes a new instance on every prepareToPlay, so it never activates an
// instance twice. These tests call the bundle's LV2 entry points themselves, as a host that
// deactivates a plug-in and activates it again does.
namespace
{
// Same instance code on the same input: only a state left over from before can differ.
constexpr float tolerance = 1.0e-6f;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The bundle as the host tests' private home links it (the built one, or an installed copy).
juce::File lv2Bundle()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".lv2/Norvane.lv2");
}

// The index of each port symbol, read from the bundle's Turtle: each port is one bracketed
// block holding its lv2:index and lv2:symbol.
std::map<juce::String, uint32_t> portIndices (const juce::File& bundle)
{
    std::map<juce::String, uint32_t> indices;
    const auto turtle = bundle.getChildFile ("dsp.ttl").loadFileAsString();
    std::vector<int> opened;

    for (int i = 0; i < turtle.length(); ++i)
    {
        if (turtle[i] == '[')
        {
            opened.push_back (i);
        }
        else if (turtle[i] == ']' && ! opened.empty())
        {
            const auto block = turtle.substring (opened.back(), i);
            opened.pop_back();
            const auto index = block.fromFirstOccurrenceOf ("lv2:index ", false, false);
            const auto symbol = block.fromFirstOccurrenceOf ("lv2:symbol \"", false, false).upToFirstOccurrenceOf ("\"", false, false);

            if (index.isNotEmpty() && symbol.isNotEmpty())
                indices[symbol] = (uint32_t) index.getIntValue();
        }
    }

    return indices;
}

class UridMap
{
public:
    LV2_URID_Map feature { this, map };

    LV2_URID operator() (const char* uri) { return map (this, uri); }

private:
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& ids = static_cast<UridMap*> (handle)->ids;
        return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
    }

    std::map<std::string, LV2_URID> ids;
};

// The bundle's shared object and the host features its wrapper requires: URIDs, bounded
// blocks and the maximum block length.
class Lv2Library
{
public:
    Lv2Library()
    {
        const auto bundle = lv2Bundle();
        ports = portIndices (bundle);

        if (library.open (bundle.getChildFile ("libNorvane.so").getFullPathName()))
            if (auto* entry = reinterpret_cast<LV2_Descriptor_Function> (library.getFunction ("lv2_descriptor")))
                descriptor = entry (0);
    }

    const LV2_Descriptor* descriptor = nullptr;
    std::map<juce::String, uint32_t> ports;
    UridMap urids;

    const LV2_Feature* const* features() const { return featureList.data(); }

private:
    juce::DynamicLibrary library;
    const int32_t maxBlockLength = blockSize;
    const LV2_Options_Option options[2] {
        { LV2_OPTIONS_INSTANCE, 0, urids (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids (LV2_ATOM__Int), &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
    };
    const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    const LV2_Feature boundedBlocks { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const std::array<const LV2_Feature*, 4> featureList { &mapFeature, &boundedBlocks, &optionsFeature, nullptr };
};

// One stereo instance with every port connected: an empty event sequence in, room for the
// plug-in's events out, the latency read, not free-wheeling, enabled.
class Lv2Instance
{
public:
    explicit Lv2Instance (Lv2Library& library)
        : descriptor (*library.descriptor),
          handle (descriptor.instantiate (&descriptor, sampleRate, lv2Bundle().getFullPathName().toRawUTF8(), library.features()))
    {
        eventsIn.atom = { sizeof (LV2_Atom_Sequence_Body), library.urids (LV2_ATOM__Sequence) };
        eventsOut.resize (16384 / sizeof (uint64_t));

        if (handle == nullptr)
            return;

        const std::pair<const char*, void*> connections[] {
            { "audio_in_1", audio[0].data() }, { "audio_in_2", audio[1].data() },
            { "audio_out_1", audio[2].data() }, { "audio_out_2", audio[3].data() },
            { "in", &eventsIn }, { "out", eventsOut.data() },
            { "latency", &latency }, { "freeWheeling", &freeWheeling }, { "enabled", &enabled }
        };

        for (const auto& [symbol, data] : connections)
        {
            const auto port = library.ports.find (symbol);
            if (port == library.ports.end())
                ADD_FAILURE() << "the bundle declares no port " << symbol;
            else
                descriptor.connect_port (handle, port->second, data);
        }
    }

    ~Lv2Instance()
    {
        if (handle != nullptr)
            descriptor.cleanup (handle);
    }

    bool exists() const { return handle != nullptr; }
    void activate() { descriptor.activate (handle); }
    void deactivate() { descriptor.deactivate (handle); }

    // Runs a stereo signal through block by block, as an activated host's audio thread does.
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input)
    {
        juce::AudioBuffer<float> output (2, input.getNumSamples());

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, input.getNumSamples() - start);

            for (int c = 0; c < 2; ++c)
                std::copy_n (input.getReadPointer (c, start), length, audio[(size_t) c].data());

            auto* out = reinterpret_cast<LV2_Atom*> (eventsOut.data());
            out->size = (uint32_t) (eventsOut.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
            descriptor.run (handle, (uint32_t) length);

            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, start, audio[(size_t) c + 2].data(), length);
        }

        return output;
    }

private:
    const LV2_Descriptor& descriptor;
    LV2_Handle handle;
    std::array<std::array<float, blockSize>, 4> audio {};
    LV2_Atom_Sequence eventsIn {};
    std::vector<uint64_t> eventsOut;
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
};
} // namespace

// A host that activates an instance again expects it to start from rest. An instance that
// processed a signal, was deactivated and activated again must sound like a new instance:
// nothing of the first signal (delays, filters, envelopes, smoothers) may reach the second.
TEST (Lv2Activation, ReactivatedInstanceSoundsLikeAFreshOne)
{
    Lv2Library library;
    ASSERT_NE (library.descriptor, nullptr) << "cannot load the LV2 entry point of " << lv2Bundle().getFullPathName();
    const auto input = hostTestSignal (2, (int) sampleRate, sampleRate);

    Lv2Instance used (library);
    ASSERT_TRUE (used.exists());
    used.activate();
    used.process (input);
    used.deactivate();
    used.activate();
    const auto reactivated = used.process (input);
    used.deactivate();

    Lv2Instance fresh (library);
    ASSERT_TRUE (fresh.exists());
    fresh.activate();
    const auto first = fresh.process (input);
    fresh.deactivate();

    EXPECT_GT (first.getMagnitude (0, first.getNumSamples()), 0.1f) << "no signal came out of the plug-in";
    EXPECT_LE (maxDifference (reactivated, first), tolerance);
}
