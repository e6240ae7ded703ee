/*
 * Drives a toast through its life by hand and checks its state, its timers and the pixels it
 * paints. A helper puts the toast straight into a showing state, then the tests call timerCallback
 * with a timer id instead of waiting, so each call is one exact step. The order matters in the
 * fade test: fade-in hands over to the hold timer, which hands over to fade-out, which clears the
 * message. Painting is checked by rendering into a transparent image and reading pixels back.
 */
#include "editor/ToastMessage.h"

#include <gtest/gtest.h>

// Nothing in the plug-in starts a toast; the tests set its state directly.
struct ToastMessageTestAccess
{
    static void show (ToastMessage& toast, const juce::String& text, float opacity)
    {
        // Starts no timer, so the opacity stays as given until a test calls timerCallback.
        toast.message = text;
        toast.showing = true;
        toast.opacity = opacity;
    }
};

TEST (ToastMessage, StartsHiddenAndLetsClicksThrough)
{
    ToastMessage toast;
    EXPECT_FALSE (toast.isShowing());
    EXPECT_FLOAT_EQ (toast.getOpacity(), 0.0f);
    EXPECT_TRUE (toast.getMessage().isEmpty());
    EXPECT_FALSE (toast.isOpaque());
    // Seeded with the opposite of the expected values, so the checks pass only if the call writes
    // both.
    bool self = true, children = false;
    toast.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);

    toast.setSize (300, 100);
    juce::Image image (juce::Image::ARGB, 300, 100, true);
    {
        juce::Graphics g (image);
        toast.paintEntireComponent (g, false);
    }
    for (int x = 0; x < 300; x += 10)
        EXPECT_EQ (image.getPixelAt (x, 50).getAlpha(), 0);
}

TEST (ToastMessage, FadesInHoldsAndFadesOut)
{
    ToastMessage toast;
    ToastMessageTestAccess::show (toast, "Preset saved", 0.0f);

    // Four steps of 0.2 reach 0.8; the fifth, below, reaches 1.0 and ends the fade-in.
    for (int step = 1; step <= 4; ++step)
    {
        toast.timerCallback (ToastMessage::fadeInTimer);
        EXPECT_NEAR (toast.getOpacity(), 0.2f * (float)step, 1.0e-6f);
    }
    toast.timerCallback (ToastMessage::fadeInTimer);
    EXPECT_FLOAT_EQ (toast.getOpacity(), 1.0f);
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::fadeInTimer));
    // The interval of a stopped timer reads as 0, so this also proves that the hold timer is
    // running.
    EXPECT_EQ (toast.getTimerInterval (ToastMessage::holdTimer), 1000);

    toast.timerCallback (ToastMessage::holdTimer);
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::holdTimer));
    EXPECT_EQ (toast.getTimerInterval (ToastMessage::fadeOutTimer), 25);

    toast.timerCallback (ToastMessage::fadeOutTimer);
    EXPECT_NEAR (toast.getOpacity(), 0.8f, 1.0e-6f);
    EXPECT_TRUE (toast.isShowing());
    // From 0.8, at most four more steps of 0.2 are needed; the bound makes a toast that never
    // hides fail instead of looping forever.
    for (int step = 0; step < 4 && toast.isShowing(); ++step)
        toast.timerCallback (ToastMessage::fadeOutTimer);
    EXPECT_FALSE (toast.isShowing());
    EXPECT_FLOAT_EQ (toast.getOpacity(), 0.0f);
    EXPECT_TRUE (toast.getMessage().isEmpty());
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::fadeOutTimer));
}

TEST (ToastMessage, OtherTimerIdsChangeNothingAndFadeOutEndsAtOrBelowOneTenth)
{
    ToastMessage toast;
    ToastMessageTestAccess::show (toast, "Copied", 0.4f);
    toast.timerCallback (5);
    toast.timerCallback (9);
    EXPECT_TRUE (toast.isShowing());
    EXPECT_FLOAT_EQ (toast.getOpacity(), 0.4f);
    EXPECT_EQ (toast.getMessage(), "Copied");

    // 0.4 → 0.2 → 0: the second step ends it.
    toast.timerCallback (ToastMessage::fadeOutTimer);
    EXPECT_TRUE (toast.isShowing());
    toast.timerCallback (ToastMessage::fadeOutTimer);
    EXPECT_FALSE (toast.isShowing());
    EXPECT_TRUE (toast.getMessage().isEmpty());
    EXPECT_FLOAT_EQ (toast.getOpacity(), 0.0f);
}

TEST (ToastMessage, DrawsABoxTwiceTheTextWidthInTheMiddle)
{
    ToastMessage toast;
    toast.setSize (400, 100);
    ToastMessageTestAccess::show (toast, "Preset saved", 1.0f);

    juce::Image image (juce::Image::ARGB, 400, 100, true);
    {
        juce::Graphics g (image);
        toast.paintEntireComponent (g, false);
    }

    const auto box = toast.getToastBounds();
    EXPECT_EQ (box.getHeight(), 25);
    // Centred in a height of 100: (100 - 25) / 2 = 37.5, cut to 37.
    EXPECT_EQ (box.getY(), 37);
    EXPECT_NEAR (box.getCentreX(), 200, 1);
    EXPECT_GT (box.getWidth(), 40);
    EXPECT_LT (box.getWidth(), 400);

    // The box is black at 0.8; the text is white.
    const auto corner = image.getPixelAt (box.getX() + 4, box.getY() + 3);
    EXPECT_EQ (corner.getRed(), 0);
    // 0.8 * 255 = 204.
    EXPECT_NEAR (corner.getAlpha(), 204, 1);
    EXPECT_EQ (image.getPixelAt (box.getX() - 2, 50).getAlpha(), 0);
    // The box has no red, so a high red value can only come from the text.
    int white = 0;
    for (int x = box.getX(); x < box.getRight(); ++x)
        for (int y = box.getY(); y < box.getBottom(); ++y)
            white += image.getPixelAt (x, y).getRed() > 200 ? 1 : 0;
    EXPECT_GT (white, 30);
}
