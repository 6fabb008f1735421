#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The Standalone owns its audio device, which can go away under it: a JACK server that quits,
// a sound card unplugged. The keeper closes a device that stopped by itself, once it has finished
// stopping, so the processor is released and the audio settings show no device instead of a
// dead one at 0 Hz, then opens the same device again with the same set-up once it is back,
// without asking. A device the user chooses meanwhile ends the wait.
class StandaloneDeviceKeeper final : private juce::Timer
{
public:
    StandaloneDeviceKeeper();
    ~StandaloneDeviceKeeper() override;

    // One look at the device, as the keeper takes twice a second on the Standalone's manager.
    void keep (juce::AudioDeviceManager& devices);

private:
    void timerCallback() override;
    void reopenWhenBack (juce::AudioDeviceManager& devices);

    // The set-up of the device that stopped, and the manager's as the keeper last left it: one
    // that differs from it was chosen by the user.
    std::optional<juce::AudioDeviceManager::AudioDeviceSetup> lostSetup;
    juce::AudioDeviceManager::AudioDeviceSetup setupLeft;
};
