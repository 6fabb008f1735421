/*
 * Keeps the host's component handler in an atomic, so the wrapper can swap it on the message
 * thread while the host's thread reads it. A host-started change is wrapped so that values are
 * snapshotted, the change runs, and each value that moved is sent back with performEdit.
 */
#include "Vst3HostEcho.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <vector>

namespace
{
// The parameter ID JUCE's VST3 wrapper gives a parameter with a string ID.
Steinberg::Vst::ParamID vst3ParameterId (const juce::String& parameterId)
{
   #if JUCE_MAJOR_VERSION >= 8
    return juce::VST3ClientExtensions::convertJuceParameterId (parameterId);
   #else
    // JUCE 7's wrapper uses the string's hash with the sign bit cleared (Studio One asks for
    // positive IDs).
    return static_cast<Steinberg::Vst::ParamID> (parameterId.hashCode()) & 0x7fffffffu;
   #endif
}

std::vector<float> valuesOf (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    std::vector<float> values;
    values.reserve ((size_t) parameters.size());
    for (const auto* parameter : parameters)
        values.push_back (parameter->getValue());
    return values;
}
}

Vst3HostEcho::~Vst3HostEcho()
{
    // Lets go of the held handler, so the reference taken in useComponentHandler is released.
    useComponentHandler (nullptr);
}

void Vst3HostEcho::useComponentHandler (Steinberg::FUnknown* newHandler)
{
    Steinberg::Vst::IComponentHandler* taken = nullptr;

    // The reference queryInterface adds is the one released later, here on the next swap or in the
    // destructor.
    if (newHandler != nullptr)
        newHandler->queryInterface (Steinberg::Vst::IComponentHandler_iid, reinterpret_cast<void**> (&taken));

    // exchange hands the old pointer to one caller only, so each reference is released once.
    if (auto* previous = handler.exchange (taken, std::memory_order_acq_rel))
        previous->release();
}

void Vst3HostEcho::applyAndEcho (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                 const std::function<void()>& change)
{
    auto* host = handler.load (std::memory_order_acquire);

    // With no handler there is no one to tell, and on the message thread the wrapper passes the
    // values on itself.
    if (host == nullptr || juce::MessageManager::existsAndIsCurrentThread())
    {
        change();
        return;
    }

    const auto before = valuesOf (parameters);
    change();

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto value = parameters[i]->getValue();

        // Compared exactly, so only values the change moved are sent; a parameter that is not a
        // HostedAudioProcessorParameter has no string ID and is skipped.
        if (value != before[(size_t) i])
            if (const auto* withId = dynamic_cast<const juce::HostedAudioProcessorParameter*> (parameters[i]))
                host->performEdit (vst3ParameterId (withId->getParameterID()), value);
    }
}
