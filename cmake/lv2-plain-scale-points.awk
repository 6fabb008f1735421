# Rewrites the scale points of the LV2 manifest's parameters in plain units.
#
# JUCE 7.0.5 writes a discrete parameter's scale points with normalised values (0 to 1)
# while it writes the parameter's range in plain units, so an LV2 host offers the choice
# "2x" of the range 0 to 2 at 0.5 and "4x" at 1. A statement whose scale points all lie
# within 0 to 1 while its range does not gets them mapped onto the range; every other
# statement, and a manifest that is already right, passes through unchanged.
#
# usage: awk -v output=FIXED.ttl -f lv2-plain-scale-points.awk dsp.ttl

function flush(    i, minimum, maximum, largest, normalised, value, prefix)
{
    minimum = ""; maximum = ""; largest = -1e30
    for (i = 1; i <= count; ++i)
    {
        if (lines[i] ~ /^[ \t]*lv2:minimum /) { value = lines[i]; sub (/^[ \t]*lv2:minimum /, "", value); minimum = value + 0 }
        if (lines[i] ~ /^[ \t]*lv2:maximum /) { value = lines[i]; sub (/^[ \t]*lv2:maximum /, "", value); maximum = value + 0 }
        if (lines[i] ~ /^[ \t]*rdf:value /) { value = lines[i]; sub (/^[ \t]*rdf:value /, "", value); if (value + 0 > largest) largest = value + 0 }
    }

    normalised = minimum != "" && maximum != "" && largest != -1e30 && largest <= 1 && (minimum != 0 || maximum != 1)

    for (i = 1; i <= count; ++i)
    {
        if (normalised && lines[i] ~ /^[ \t]*rdf:value /)
        {
            value = lines[i]; sub (/^[ \t]*rdf:value /, "", value)
            prefix = lines[i]; sub (/rdf:value .*/, "", prefix)
            lines[i] = prefix "rdf:value " (minimum + (value + 0) * (maximum - minimum)) " ;"
        }
        print lines[i] > output
    }
    count = 0
}

{ lines[++count] = $0 }
/ \.$/ || /^$/ { flush() }
END { flush() }
