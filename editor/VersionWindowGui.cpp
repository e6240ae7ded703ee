/*
 * Draws the about box and handles its link and its closing. resized() places the link, while
 * paint() asks getArrangement() for the logo and text areas each time, so they follow the current
 * size and the parent's shape. Colours and fonts come from a shared theme that the box listens to
 * from construction to destruction, so the theme must outlive it.
 */
#include "editor/VersionWindowGui.h"

#include "editor/MakerLinks.h"
#include "engine/ParameterIds.h"
#include "platform/PlatformOpen.h"

void VersionWindowGui::LinkButton::clicked()
{
    if (getURL().isWellFormed())
        Platform::openInDefaultApplication (getURL().toString (true));
}

VersionWindowGui::VersionWindowGui (PluginProcessor& processorToShow, PhosphorTheme& themeToUse)
    : processor (processorToShow)
    , theme (themeToUse)
{
    // Calls resized() at once, before the link has its address and text; that works because
    // resized() needs only the members, which are already constructed.
    setSize (480, 250);

    const juce::URL home (MakerLinks::homePage);
    link.setURL (home);
    link.setButtonText (MakerLinks::homePage.fromFirstOccurrenceOf ("://", false, false));
    link.setJustificationType (juce::Justification::centred);
    applyLinkStyle();
    addAndMakeVisible (link);

    theme.addListener (this);
}

VersionWindowGui::~VersionWindowGui()
{
    // Without this the theme would keep a pointer to a destroyed box and call it at the next
    // change.
    theme.removeListener (this);
}

void VersionWindowGui::applyLinkStyle()
{
    // Follows the theme: the link is recoloured and re-fonted whenever the theme changes.
    link.setColour (juce::HyperlinkButton::textColourId, theme.getColour (0.7f));
    // With false the font keeps this height instead of being scaled to the button's.
    link.setFont (theme.getFont (10.0f), false, juce::Justification::centred);
}

juce::StringArray VersionWindowGui::getTextLines() const
{
    juce::StringArray lines;
    lines.add (Q58Ids::productName + " v" + version);
    lines.add ({});
    lines.add ("Build date: " + buildDate);
    lines.add ({});
    // Seven characters keep the system's name and drop its version: "Windows 11" becomes
    // "Windows". A shorter name stays whole.
    lines.add (processor.wrapperTypeName + " plug-in for " + processor.operatingSystemName.substring (0, 7));
    return lines;
}

VersionWindowGui::Arrangement VersionWindowGui::getArrangement() const
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto* parent = getParentComponent();
    // The parent's shape decides, not the box's own; a square parent or none at all gives the
    // stacked form.
    const bool wide = parent != nullptr && parent->getWidth() > parent->getHeight();

    Arrangement arrangement;
    const auto side = 0.3f * (float)w;
    if (wide)
    {
        // At 480 x 250 the logo is a 144 square centred on (120, 125), and the text takes the
        // right half, x from 240 to 480.
        arrangement.logo = juce::Rectangle<float> (side, side).withCentre ({ 0.25f * (float)w, 0.5f * (float)h });
        const auto p = juce::jmin (w, (int)(0.5 * w));
        arrangement.text = { w - p, 0, p, h };
    }
    else
    {
        arrangement.logo = juce::Rectangle<float> (side, side).withCentre ({ 0.5f * (float)w, 0.15f * (float)h });
        const auto p = juce::jmin (h, (int)(0.8 * h));
        arrangement.text = { 0, h - p, w, p };
    }
    return arrangement;
}

void VersionWindowGui::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto linkWidth = (int)(0.9 * w);
    const auto linkHeight = (int)(0.06 * h);
    // Centred across the box at 95% of its height: 480 x 250 gives x 24, y 230, width 432, height
    // 15.
    link.setBounds ((int)(0.5 * w) - linkWidth / 2, (int)(0.95 * h) - linkHeight / 2, linkWidth, linkHeight);
    applyLinkStyle();
}

void VersionWindowGui::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();
    const auto corner = 0.02f * w;

    g.setColour (theme.getBackgroundColour());
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
    g.setColour (theme.getColour (0.18f));
    // Inset by one pixel because the stroke is centred on its path; on the very edge its outer
    // half would be clipped.
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, corner, 1.0f);

    const auto arrangement = getArrangement();
    drawLogo (g, arrangement.logo);

    g.setFont (theme.getFont (getTextHeight()));
    g.setColour (theme.getColour (0.7f));
    // Up to 10 lines are allowed for the five joined ones, and a minimum scale of 1 forbids
    // squeezing them horizontally.
    g.drawFittedText (getTextLines().joinIntoString ("\n"), arrangement.text, juce::Justification::centred, 10, 1.0f);
}

void VersionWindowGui::drawLogo (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto centre = area.getCentre();
    const auto r = 0.45f * juce::jmin (area.getWidth(), area.getHeight());

    const auto hexagon = [centre] (float radius)
    {
        juce::Path path;
        for (int k = 0; k < 6; ++k)
        {
            // y grows downwards, so -90 degrees puts the first corner straight above the centre;
            // the others follow clockwise in steps of 60.
            const auto angle = juce::degreesToRadians ((float)k * 60.0f - 90.0f);
            const juce::Point<float> corner (centre.x + radius * std::cos (angle),
                                             centre.y + radius * std::sin (angle));
            if (k == 0)
                path.startNewSubPath (corner);
            else
                path.lineTo (corner);
        }
        // The loop draws five sides; closing the path adds the sixth.
        path.closeSubPath();
        return path;
    };

    g.setColour (theme.getColour (0.7f));
    g.strokePath (hexagon (r), juce::PathStrokeType (1.5f));
    g.setColour (theme.getColour (0.4f));
    g.strokePath (hexagon (0.78f * r), juce::PathStrokeType (1.0f));

    g.setColour (theme.getColour (0.85f));
    g.setFont (theme.getFont (0.55f * r));
    g.drawText ("Q58", juce::Rectangle<float> (centre.x - r, centre.y - 0.4f * r, 2.0f * r, 0.8f * r).toNearestInt(),
                juce::Justification::centred, false);
    g.setColour (theme.getColour (0.3f));
    g.setFont (theme.getFont (0.2f * r));
    g.drawText ("DRAVO", juce::Rectangle<float> (centre.x - r, centre.y + 0.25f * r, 2.0f * r, 0.3f * r).toNearestInt(),
                juce::Justification::centred, false);
}

void VersionWindowGui::mouseDown (const juce::MouseEvent& e)
{
    if (link.getBounds().contains (e.getPosition()))
        return;
    // The flag goes first: hiding tells the editor, which brings its sections back at once.
    shown = 0;
    setVisible (false);
}

void VersionWindowGui::themeChanged()
{
    // The link holds its own copies of colour and font, so they must be set again. Everything else
    // is read from the theme in paint(), and a repaint is enough.
    applyLinkStyle();
    repaint();
}
