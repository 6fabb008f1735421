/*
 * Copies the eight tone controls of a FactoryPreset into the processor, in the plain units the
 * preset holds.
 */
#include "StageSettings.h"
#include "settings/ParameterLayout.h"
#include "Processing.h"

namespace TestSupport
{
void engageEveryStage (NorvaneProcessor& processor, const FactoryPreset& settings)
{
    namespace IDs = ParameterLayout::IDs;

    // Each value goes through setParameter, so it is normalised and reported as a host change
    // would be.
    setParameter (processor, IDs::warmth, settings.warmth);
    setParameter (processor, IDs::character, settings.character);
    setParameter (processor, IDs::transientSoftness, settings.transientSoftness);
    setParameter (processor, IDs::attackSmooth, settings.attackSmooth);
    setParameter (processor, IDs::spectralTilt, settings.spectralTilt);
    setParameter (processor, IDs::presence, settings.presence);
    setParameter (processor, IDs::cohesion, settings.cohesion);
    setParameter (processor, IDs::stereoFocus, settings.stereoFocus);
}
}
