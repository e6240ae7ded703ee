#include "engine/StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace
{
juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

// The binary XML format around any text, as a hand-edited preset file can have it.
juce::MemoryBlock blobOfText (const std::string& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return blob;
}
} // namespace

TEST (StateBlob, StrictUtf8)
{
    const std::pair<std::string, bool> cases[] = {
        { "plain text", true },
        { "\xc3\x9c" "ber \xe2\x80\x94 \xf0\x9f\x8e\x9a", true }, // two, three and four bytes
        { std::string ("ok\0\xff", 4), true },                     // nothing after a NUL is read
        { "\x80", false },                                         // stray continuation byte
        { "\xc3", false },                                         // truncated at the end
        { std::string ("\xc3\0xyz", 5), false },                   // NUL inside a character
        { "\xc3(", false },                                        // no continuation byte
        { "\xc0\xaf", false },                                     // overlong two bytes
        { "\xe0\x80\xaf", false },                                 // overlong three bytes
        { "\xed\xa0\x80", false },                                 // surrogate
        { "\xf4\x90\x80\x80", false },                             // above U+10FFFF
        { "\xf5\x80\x80\x80", false },
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ (StateBlob::isValidUtf8 (text.data(), text.size()), valid) << juce::String::toHexString (text.data(), (int) text.size());
}

TEST (StateBlob, ParsesOwnBlobsAndRejectsDamagedOnes)
{
    juce::XmlElement state ("Q58Dravo");
    auto* param = state.createNewChildElement ("PARAM");
    param->setAttribute ("id", "fq_q58_grip_s");
    param->setAttribute ("value", "71.3");
    param->setAttribute ("base64:value", "-7.5"); // JUCE would decode a binary value of size -7
    const auto blob = blobOf (state);

    const auto xml = StateBlob::parse (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    const auto* restored = xml->getChildByName ("PARAM");
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getStringAttribute ("value"), "71.3");
    EXPECT_FALSE (restored->hasAttribute ("base64:value"));
    EXPECT_EQ (restored->getNumAttributes(), 2);

    // A repeated attribute: only the first, the one JUCE reads, is kept.
    const auto repeated = blobOfText ("<Q58Dravo><PARAM id=\"fq_q58_ceiling_s\" value=\"-1.0\" value=\"50.0\"/></Q58Dravo>");
    const auto once = StateBlob::parse (repeated.getData(), (int) repeated.getSize());
    ASSERT_NE (once, nullptr);
    EXPECT_EQ (once->getChildByName ("PARAM")->getNumAttributes(), 2);
    EXPECT_EQ (once->getChildByName ("PARAM")->getStringAttribute ("value"), "-1.0");

    // Text before an element with children: JUCE's single-line writer, which writes presets,
    // would crash on it.
    const auto withText = blobOfText ("<Q58Dravo>stray text<ABSlots><Q58Dravo/><Q58Dravo/></ABSlots></Q58Dravo>");
    const auto textFree = StateBlob::parse (withText.getData(), (int) withText.getSize());
    ASSERT_NE (textFree, nullptr);
    EXPECT_EQ (textFree->getAllSubText(), "");
    EXPECT_EQ (textFree->getChildByName ("ABSlots")->getNumChildElements(), 2);
    juce::MemoryBlock rewritten;
    juce::AudioProcessor::copyXmlToBinary (*textFree, rewritten);
    EXPECT_GT (rewritten.getSize(), 8u);

    // The text cut inside a character, as a blob whose stored length ends in the middle of one.
    juce::XmlElement named ("Q58Dravo");
    named.setAttribute ("name", juce::String::fromUTF8 ("\xc3\x9c"));
    auto cut = blobOf (named);
    const std::string_view bytes (static_cast<const char*> (cut.getData()), cut.getSize());
    const auto nameEnd = bytes.find ("\"/>");
    ASSERT_NE (nameEnd, std::string_view::npos);
    cut.setSize (nameEnd - 1); // ends after the first byte of the two-byte character
    EXPECT_EQ (StateBlob::parse (cut.getData(), (int) cut.getSize()), nullptr);

    juce::MemoryBlock negativeLength (blob);
    static_cast<char*> (negativeLength.getData())[7] = (char) 0x80;
    EXPECT_EQ (StateBlob::parse (negativeLength.getData(), (int) negativeLength.getSize()), nullptr);
    EXPECT_EQ (StateBlob::parse (blob.getData(), 8), nullptr);
    EXPECT_EQ (StateBlob::parse (nullptr, 100), nullptr);
    const juce::String text ("<Q58Dravo/>"); // XML without the binary header
    EXPECT_EQ (StateBlob::parse (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()), nullptr);
}

TEST (StateBlob, RefusesDocumentTypes)
{
    // JUCE's expansion of this entity doubles its text for every ';' that follows: with forty,
    // reading it would not end.
    const std::string doubling = "<!DOCTYPE Q58Dravo [<!ENTITY a \"abcde&y;" + std::string (40, ';') + "\">]>"
                                 "<Q58Dravo name=\"&a;\"/>";
    const std::string cases[] = {
        "<!DOCTYPE Q58Dravo [<!ENTITY a \"Loud\">]><Q58Dravo name=\"&a;\"/>", // parses without the check
        "<?xml version=\"1.0\"?>\n<!DOCTYPE Q58Dravo><Q58Dravo/>",
        doubling,
    };
    for (const auto& text : cases)
    {
        const auto blob = blobOfText (text);
        EXPECT_EQ (StateBlob::parse (blob.getData(), (int) blob.getSize()), nullptr) << text;
    }

    // The same words as a value are text, escaped by the writer, and stay.
    juce::XmlElement named ("Q58Dravo");
    named.setAttribute ("name", "<!DOCTYPE x>");
    const auto blob = blobOf (named);
    const auto xml = StateBlob::parse (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("name"), "<!DOCTYPE x>");
}

TEST (StateBlob, ProcessingInstructionsAndCutReferences)
{
    // Processing instructions may stand anywhere among an element's children; one followed by
    // text once made the parser read that text again for ever.
    for (const char* between : { "<?x?>b", " <?x y?> text ", "<?a?><?b?>c<!-- d -->e" })
    {
        const auto blob = blobOfText (std::string ("<Q58Dravo>") + between + "<PARAM id=\"fq_q58_grip_s\" value=\"21.0\"/></Q58Dravo>");
        const auto xml = StateBlob::parse (blob.getData(), (int) blob.getSize());
        ASSERT_NE (xml, nullptr) << between;
        ASSERT_NE (xml->getChildByName ("PARAM"), nullptr) << between;
        EXPECT_EQ (xml->getChildByName ("PARAM")->getStringAttribute ("value"), "21.0") << between;
    }
    // An unterminated instruction after text is a damaged blob.
    const auto open = blobOfText ("<Q58Dravo>b<?x<PARAM/></Q58Dravo>");
    EXPECT_EQ (StateBlob::parse (open.getData(), (int) open.getSize()), nullptr);

    // A character reference cut off by the end of a text once made the parser read past its end
    // (here the text of the entity the parser makes of "<b>&#x").
    for (const char* text : { "<Q58Dravo>&<b>&#x;</Q58Dravo>", "<Q58Dravo>&<b>&#x4;</Q58Dravo>", "<Q58Dravo>&#x" })
    {
        const auto blob = blobOfText (text);
        EXPECT_EQ (StateBlob::parse (blob.getData(), (int) blob.getSize()), nullptr) << text;
    }
}
