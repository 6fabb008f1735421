#include "CurrentPreset.h"

CurrentPreset::CurrentPreset (juce::AudioProcessorValueTreeState& p)
    : parameters (p)
{
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameters.addParameterListener (ranged->paramID, this);
}

CurrentPreset::~CurrentPreset()
{
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameters.removeParameterListener (ranged->paramID, this);
}

CurrentPreset::Status CurrentPreset::get() const
{
    const juce::ScopedLock lock (nameLock);
    return { name, name.isNotEmpty() && modified.load (std::memory_order_relaxed) };
}

// The load's own changes cannot be told from a host's while it runs, so they are all let pass;
// a host's change shows afterwards as a value the load did not set.
void CurrentPreset::load (const Status& status, const SettingSet& settings, Touch touch)
{
    loads.fetch_add (1, std::memory_order_relaxed);
    applySettings (parameters, settings, touch);
    loads.fetch_sub (1, std::memory_order_relaxed);

    const auto changedByHost = captureSettings (parameters) != settingsAsHeld (parameters, settings);
    set ({ status.name, status.modified || changedByHost });
}

void CurrentPreset::set (const Status& status)
{
    {
        const juce::ScopedLock lock (nameLock);
        name = status.name;
    }

    modified.store (status.modified, std::memory_order_relaxed);
    changes.fetch_add (1, std::memory_order_relaxed);
}

// May run on the audio thread (host automation): atomics only.
void CurrentPreset::parameterChanged (const juce::String&, float)
{
    if (loads.load (std::memory_order_relaxed) > 0 || modified.load (std::memory_order_relaxed))
        return;

    modified.store (true, std::memory_order_relaxed);
    changes.fetch_add (1, std::memory_order_relaxed);
}
