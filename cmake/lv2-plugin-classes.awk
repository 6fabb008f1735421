# Files the plug-in under the LV2 classes a user browses for a saturation and compression
# effect. JUCE 7 describes every effect as a plain lv2:Plugin, which hosts list as "Plugin";
# the plug-in's own statement gains the distortion (saturation) and compressor classes, and
# every other line passes through unchanged.
#
# usage: awk -v output=FIXED.ttl -f lv2-plugin-classes.awk dsp.ttl

$0 == "\ta lv2:Plugin ;" { print "\ta lv2:Plugin, lv2:DistortionPlugin, lv2:CompressorPlugin ;" > output; next }
{ print > output }
