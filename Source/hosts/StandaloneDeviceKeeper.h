#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The Standalone owns its audio device, which can go away under it: a JACK server that quits,
// a sound card unplugged. The keeper closes a device that stopped by itself, once it has finished
// stopping, so the processor is released and the audio settings show no device instead of a
// dead one at 0 Hz, then opens the same device again with the same set-up once it is back,
// without asking. A device the user chooses meanwhile ends the wait. While it waits, it says so
// in the flag it is given, for the editor.
class StandaloneDeviceKeeper final : private juce::Timer
{
public:
    explicit StandaloneDeviceKeeper (std::atomic<bool>& waitingForLostDevice);
    ~StandaloneDeviceKeeper() override;

    // One look at the device, as the keeper takes twice a second on the Standalone's manager.
    void keep (juce::AudioDeviceManager& devices);

    // Called from the audio callback at every block: how the keeper tells a device that plays
    // from one that only says it does.
    void countBlock() noexcept { blocks.fetch_add (1, std::memory_order_relaxed); }

    // How often the keeper looks, and how many looks in a row without a block (about two
    // seconds) before a running device whose server no longer lists it counts as lost.
    static constexpr int lookMilliseconds = 500;
    static constexpr int quietLooksBeforeLost = 4;

private:
    void timerCallback() override;
    void countQuietLooks (bool running);
    bool isGoneWithoutSaying (juce::AudioDeviceManager& devices) const;
    void closeLostDevice (juce::AudioDeviceManager& devices);
    void reopenWhenBack (juce::AudioDeviceManager& devices);

    // The set-up of the device that stopped, and the manager's as the keeper last left it: one
    // that differs from it was chosen by the user.
    std::optional<juce::AudioDeviceManager::AudioDeviceSetup> lostSetup;
    juce::AudioDeviceManager::AudioDeviceSetup setupLeft;

    std::atomic<bool>& waitingForLostDevice;
    std::atomic<std::uint32_t> blocks { 0 };
    std::uint32_t blocksAtLastLook = 0;
    int quietLooks = 0;
};
