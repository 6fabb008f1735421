# Leaves the host program that stands for the settings as they are out of the LV2 presets.
#
# VST3 hosts re-apply the current program at moments of their own, so the program list ends
# with an entry that keeps the settings as they are. LV2 hosts apply a preset only when the
# user chooses it, and a preset that changes nothing would only puzzle. JUCE writes one
# pset:Preset statement per program, separated by blank lines; the one labelled
# "(Current settings)" is dropped and every other line passes through unchanged.
#
# usage: awk -v output=FIXED.ttl -f lv2-drop-current-settings-preset.awk manifest.ttl

function flush(    i)
{
    if (! dropped)
        for (i = 1; i <= count; ++i)
            print lines[i] > output
    count = 0; dropped = 0
}

{
    lines[++count] = $0
    if ($0 ~ /rdfs:label "\(Current settings\)"/)
        dropped = 1
    if ($0 ~ /^[ \t]*$/)
        flush()
}

END { flush() }
