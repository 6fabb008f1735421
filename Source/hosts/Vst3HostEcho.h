#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace Steinberg
{
class FUnknown;
namespace Vst
{
class IComponentHandler;
}
}

// A VST3 host that chooses a program sees the values the program sets only once JUCE's wrapper
// passes them on: after the next processed block, or from the plug-in's own message thread,
// which on Linux is not the host's. A host that reads its parameters back before then, or
// saves and restores a session, works from values the plug-in no longer has. So a change the
// host started is echoed to the host at once, through the component handler it gave us.
class Vst3HostEcho final
{
public:
    Vst3HostEcho() = default;
    ~Vst3HostEcho();

    // The host's component handler, as the wrapper hands it over; nullptr lets it go.
    void useComponentHandler (Steinberg::FUnknown* handler);

    // Runs a change of parameters the host asked for, then tells the host each value it moved.
    // Changes made on the plug-in's message thread are left to the wrapper, which passes those
    // on itself.
    void applyAndEcho (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                       const std::function<void()>& change);

private:
    // Handed over by the wrapper on the message thread, used on the host's.
    std::atomic<Steinberg::Vst::IComponentHandler*> handler { nullptr };

    JUCE_DECLARE_NON_COPYABLE (Vst3HostEcho)
};
