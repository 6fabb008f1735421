#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// Helpers for checking drawn pixels. Drawings are rendered at a scale factor so that a
// stroke one or two pixels wide covers whole pixels, and points are given in the
// drawing's own (unscaled) coordinates.
namespace PixelTest
{
struct Render
{
    juce::Image image;
    float scale = 1.0f;

    // The colour of the pixel that contains the unscaled point (x, y).
    juce::Colour at (float x, float y) const
    {
        return image.getPixelAt ((int) std::floor (x * scale), (int) std::floor (y * scale));
    }

    juce::Colour at (juce::Point<float> p) const { return at (p.x, p.y); }
};

inline Render render (int width, int height, float scale, juce::Colour background,
                      const std::function<void (juce::Graphics&)>& draw)
{
    Render result { juce::Image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                                 juce::roundToInt ((float) height * scale), true),
                    scale };
    juce::Graphics g (result.image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return result;
}

inline Render renderComponent (juce::Component& component, float scale, juce::Colour background)
{
    return render (component.getWidth(), component.getHeight(), scale, background,
                   [&] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

// Draws a component as its parent draws it, through its own transform and at the size it
// takes there (a zoomed editor in its window); points are still given in its own coordinates.
inline Render renderThroughItsTransform (juce::Component& component, juce::Colour background)
{
    const auto area = component.getBoundsInParent();
    Render result { juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true),
                    std::sqrt (std::abs (component.getTransform().getDeterminant())) };
    juce::Graphics g (result.image);
    g.fillAll (background);
    g.addTransform (component.getTransform());
    component.paintEntireComponent (g, true);
    return result;
}

inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const auto distance = channelDistance (actual, expected);
    if (distance <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " differs from "
                                         << expected.toDisplayString (true) << " by " << distance
                                         << " (tolerance " << tolerance << ")";
}

// A colour mixed from two others with the given proportion of the second.
inline juce::Colour mix (juce::Colour from, juce::Colour to, float proportionOfTo)
{
    const auto channel = [proportionOfTo] (juce::uint8 a, juce::uint8 b)
    { return (juce::uint8) juce::roundToInt ((float) a + ((float) b - (float) a) * proportionOfTo); };

    return juce::Colour (channel (from.getRed(), to.getRed()), channel (from.getGreen(), to.getGreen()),
                         channel (from.getBlue(), to.getBlue()));
}

// What a translucent colour looks like painted over an opaque one.
inline juce::Colour over (juce::Colour background, juce::Colour paint)
{
    return mix (background, paint.withAlpha (1.0f), paint.getFloatAlpha());
}

// Pixels of an image area whose colour lies within the tolerance of the given one.
inline int countNear (const Render& r, juce::Rectangle<float> area, juce::Colour colour, int tolerance)
{
    const auto pixels = (area * r.scale).getSmallestIntegerContainer().getIntersection (r.image.getBounds());
    int count = 0;
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
            if (channelDistance (r.image.getPixelAt (x, y), colour) <= tolerance)
                ++count;
    return count;
}

// The horizontal extent, in unscaled pixels, of everything in an area that differs from
// the background by more than the threshold: the ink of a text, for example.
inline juce::Range<float> inkExtent (const Render& r, juce::Rectangle<float> area, juce::Colour background, int threshold = 24)
{
    const auto pixels = (area * r.scale).getSmallestIntegerContainer().getIntersection (r.image.getBounds());
    int left = pixels.getRight(), right = pixels.getX() - 1;
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
            if (channelDistance (r.image.getPixelAt (x, y), background) > threshold)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }

    if (right < left)
        return {};

    return { (float) left / r.scale, (float) (right + 1) / r.scale };
}

// The pixel of an area that differs most from the background: a fully covered pixel of a text.
inline juce::Colour strongestInk (const Render& r, juce::Rectangle<float> area, juce::Colour background)
{
    const auto pixels = (area * r.scale).getSmallestIntegerContainer().getIntersection (r.image.getBounds());
    juce::Colour strongest = background;
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
            if (const auto c = r.image.getPixelAt (x, y); channelDistance (c, background) > channelDistance (strongest, background))
                strongest = c;
    return strongest;
}

// A font that names only its family, as a fallback would be resolved.
inline juce::Font nameOnlyFont (const juce::String& family, float height, float extraKerning = 0.0f)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (family, height, juce::Font::plain)).withExtraKerningFactor (extraKerning);
#else
    return juce::Font (family, height, juce::Font::plain).withExtraKerningFactor (extraKerning);
#endif
}

// Where the ink of a text laid out from x = 0 in a font lies, from its glyph outlines.
inline juce::Range<float> glyphInk (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path outlines;
    glyphs.createPath (outlines);
    const auto bounds = outlines.getBounds();
    return { bounds.getX(), bounds.getRight() };
}

// The advance width of a text: what justification centres or aligns.
inline float advanceWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

// Where the ink of a text drawn centred in a box from left to right should lie.
inline juce::Range<float> centredInk (const juce::Font& font, const juce::String& text, float left, float width)
{
    return glyphInk (font, text) + (left + (width - advanceWidth (font, text)) / 2.0f);
}

} // namespace PixelTest
