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

void CurrentPreset::load (const Status& status, const SettingSet& settings)
{
    loading.store (true, std::memory_order_relaxed);
    applySettings (parameters, settings);
    loading.store (false, std::memory_order_relaxed);
    set (status);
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
    if (loading.load (std::memory_order_relaxed) || modified.load (std::memory_order_relaxed))
        return;

    modified.store (true, std::memory_order_relaxed);
    changes.fetch_add (1, std::memory_order_relaxed);
}
