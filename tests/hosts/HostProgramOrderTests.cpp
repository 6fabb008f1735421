#include "HostedPlugin.h"
#include "ReferenceRender.h"

#include <atomic>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A validator's tests run on a thread of their own while the host's message thread keeps
// running, and a VST3 host reads and writes state on its message thread. The threads matter: a
// VST3 host hands parameter changes made on other threads to the plug-in later, from its message
// thread, and the wrapper tells the host about the plug-in's own changes from the plug-in's
// message thread, which on Linux is not the host's.
void runOnValidatorThread (const std::function<void()>& steps)
{
    std::atomic<bool> done { false };
    std::thread worker ([&] { steps(); done = true; });
    const auto finished = runMessagesUntil ([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE (finished) << "the steps did not finish";
}

void onMessageThread (const std::function<void()>& call)
{
    juce::MessageManager::getInstance()->callFunctionOnMessageThread ([] (void* function) -> void*
                                                                      {
                                                                          (*static_cast<const std::function<void()>*> (function))();
                                                                          return nullptr;
                                                                      },
                                                                      const_cast<std::function<void()>*> (&call));
}

// Every parameter a host may automate, the program parameter a VST3 wrapper adds among them.
juce::Array<juce::AudioProcessorParameter*> automatableParameters (juce::AudioPluginInstance& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> parameters;
    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter() && parameter->isAutomatable())
            parameters.add (parameter);
    return parameters;
}

// A value as the plug-in takes it: a choice's step, or the continuous value. A host may keep a
// choice parameter at a value between steps; the plug-in then uses the nearest step.
float asTaken (const juce::AudioProcessorParameter& parameter, float value)
{
    const auto steps = parameter.getNumSteps();
    if (! parameter.isDiscrete() || steps < 2)
        return value;
    return std::round (value * (float) (steps - 1)) / (float) (steps - 1);
}

// A parameter's value as the host sees it, in the plug-in's units: the oversampling choice as
// its index, every other parameter as the plug-in's text for the value reads.
double plainValueTheHostSees (const juce::AudioProcessorParameter& parameter, int index)
{
    constexpr int oversamplingIndex = 11, oversamplingChoices = 3;
    const auto value = parameter.getValue();

    if (index == oversamplingIndex)
        return std::round (value * (oversamplingChoices - 1));

    return parameter.getText (value, 64).getFloatValue();
}

// The preset the plug-in holds, as its saved state names it.
juce::String presetHeldBy (PluginKind kind, juce::AudioPluginInstance& plugin)
{
    const auto state = processorStateXmlOf (kind, plugin);
    return state != nullptr ? state->getStringAttribute ("presetName") : juce::String();
}

class HostProgramOrder : public HostTest
{
protected:
    // JUCE's LV2 hosting keeps its own copy of each parameter's value and takes the plug-in's
    // values only from processed blocks, so an LV2 host sees a program or a restored state once a
    // block has run; the host's own moves likewise reach the plug-in in the next block.
    void letTheHostCatchUp (juce::AudioPluginInstance& plugin) const
    {
        if (kind() == PluginKind::lv2)
            processSilence (plugin, blockSize);
    }

    void chooseProgramsAsAValidatorDoes (juce::AudioPluginInstance& plugin, juce::Random& random) const
    {
        runOnValidatorThread ([&]
        {
            for (auto* parameter : automatableParameters (plugin))
                parameter->setValue (random.nextFloat());

            const auto current = plugin.getCurrentProgram();
            for (int i = 0; i < 5; ++i)
                plugin.setCurrentProgram (random.nextInt (plugin.getNumPrograms()));
            plugin.setCurrentProgram (current);
        });

        letTheHostCatchUp (plugin);
    }

    void moveThenRestore (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& parameter,
                          float value, const juce::MemoryBlock& saved) const
    {
        runOnValidatorThread ([&] { parameter.setValue (value); });
        letTheHostCatchUp (plugin);
        onMessageThread ([&] { plugin.setStateInformation (saved.getData(), (int) saved.getSize()); });
        letTheHostCatchUp (plugin);
    }
};
}

// Programs chosen at random and the one read first chosen again, as a validator's program test
// does; then, for each parameter, the state saved, the parameter moved, the state restored. The
// host must see again the value it saw when the state was saved, and the state must read back
// as it was saved.
TEST_P (HostProgramOrder, RestoredStateGivesBackWhatTheHostSawAfterProgramsWereChosen)
{
    for (const auto seed : { 1, 2, 3, 4 })
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        auto plugin = loadPlugin (kind(), sampleRate, blockSize);
        ASSERT_NE (plugin.instance, nullptr);
        plugin->prepareToPlay (sampleRate, blockSize);
        processSilence (*plugin.instance, blockSize);

        juce::Random random (seed);
        chooseProgramsAsAValidatorDoes (*plugin.instance, random);

        juce::MemoryBlock saved;
        onMessageThread ([&] { plugin->getStateInformation (saved); });

        for (auto* parameter : automatableParameters (*plugin.instance))
        {
            const auto seen = asTaken (*parameter, parameter->getValue());
            moveThenRestore (*plugin.instance, *parameter, random.nextFloat(), saved);
            EXPECT_NEAR (asTaken (*parameter, parameter->getValue()), seen, 1.0e-3f) << parameter->getName (64);
        }

        juce::MemoryBlock again;
        onMessageThread ([&] { plugin->getStateInformation (again); });
        EXPECT_TRUE (again == saved) << "the state read back differs from the one restored";
    }
}

// Each program in turn, from the last, chosen on a validator's thread, so that every parameter
// moves at some step. A VST3 host hands the choice to the plug-in from its message thread; once
// the plug-in holds the program, the host sees every parameter at the program's value, before
// any block and before any state restore, which would bring its view up to date anyway.
TEST_P (HostProgramOrder, HostSeesTheValuesOfAProgramChosenOnAnotherThread)
{
    auto plugin = loadPlugin (kind(), sampleRate, blockSize);
    ASSERT_NE (plugin.instance, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    processSilence (*plugin.instance, blockSize);
    const auto parameters = pluginParameters (kind(), *plugin.instance);
    ASSERT_EQ (parameters.size(), parameterIds.size());
    const auto input = hostTestSignal (2, blockSize, sampleRate);

    for (int program = plugin->getNumPrograms() - 1; program >= 0; --program)
    {
        const auto name = plugin->getProgramName (program);
        if (name == "(Current settings)")
            continue;

        SCOPED_TRACE (name);
        const auto factory = renderReference (input, sampleRate, { name, {}, false });
        ASSERT_TRUE (factory.error.isEmpty()) << factory.error;
        const auto expected = parameterValuesIn (factory.state);
        ASSERT_EQ (expected.size(), (size_t) parameterIds.size());

        runOnValidatorThread ([&] { plugin->setCurrentProgram (program); });
        letTheHostCatchUp (*plugin.instance);
        ASSERT_TRUE (runMessagesUntil ([&] { return presetHeldBy (kind(), *plugin.instance) == name; }))
            << "the plug-in did not take the program";

        for (int i = 0; i < parameters.size(); ++i)
            EXPECT_NEAR (plainValueTheHostSees (*parameters[i], i), expected[(size_t) i], 1.0e-3) << parameterIds[i];
    }
}

NORVANE_FOR_EACH_FORMAT (HostProgramOrder);
