/*
 * Tests cutting paragraphs into sentence pieces and joining them back. cut_at_sentences takes a
 * predicate that picks which paragraphs to cut. It returns the pieces with a parallel continues
 * vector that marks each piece carrying on the one before. joined uses that vector to rebuild the
 * original paragraphs.
 */
#include <gtest/gtest.h>

#include "write/layout/sentences.hpp"

namespace velmora::write {
namespace {

// A run with only text and bold set, so runs merged back together compare equal to the input.
write::Run run(std::string text, bool bold = false) {
    write::Run out;
    out.text = std::move(text);
    out.bold = bold;
    return out;
}

// The text of each piece, its runs concatenated.
std::vector<std::string> texts(const Pieces& pieces) {
    std::vector<std::string> out;
    for (const Paragraph& paragraph : pieces.paragraphs) {
        std::string text;
        for (const write::Run& each : paragraph.runs) text += each.text;
        out.push_back(text);
    }
    return out;
}

TEST(WriteSentences, CutAfterSentenceEndsAndJoinBack) {
    const struct {
        std::vector<write::Run> runs;
        std::vector<std::string> pieces;
    } cases[] = {
        {{run("One. Two! Three? Four")}, {"One. ", "Two! ", "Three? ", "Four"}},
        {{run("He said \"no.\" Then "), run("left.", true)}, {"He said \"no.\" ", "Then left."}},
        {{run("Version 1.5 is out (really.)  Yes.")}, {"Version 1.5 is out (really.)  ", "Yes."}},
        {{run("No end here")}, {"No end here"}},
        {{run("Ends. ")}, {"Ends. "}},
        {{run("\xE4\xB8\x80\xE3\x80\x82\xE4\xBA\x8C\xE3\x80\x82")}, {"\xE4\xB8\x80\xE3\x80\x82", "\xE4\xBA\x8C\xE3\x80\x82"}},
        {{}, {""}},
    };
    for (const auto& each : cases) {
        Paragraph paragraph;
        paragraph.runs = each.runs;
        paragraph.bullet = true;
        paragraph.space_after = 6;
        // Cuts fall after a sentence end and the spaces that follow it. A closing quote or bracket
        // stays with its sentence, and the full stop in 1.5 is not a cut. An empty paragraph still
        // gives one empty piece.
        const Pieces pieces = cut_at_sentences({&paragraph, 1}, [](const Paragraph&) { return true; });
        EXPECT_EQ(texts(pieces), each.pieces);
        ASSERT_EQ(pieces.continues.size(), pieces.paragraphs.size());
        for (std::size_t i = 0; i < pieces.paragraphs.size(); ++i) {
            EXPECT_EQ(pieces.continues[i], i > 0 ? 1 : 0);
            // Only the first piece keeps the bullet, and every later piece is marked as a
            // continuation.
            EXPECT_EQ(pieces.paragraphs[i].bullet, i == 0);
        }
        const std::vector<Paragraph> whole = joined(pieces.paragraphs, pieces.continues);
        ASSERT_EQ(whole.size(), 1u);
        // The bullet and space_after come back too, since the whole paragraph is compared.
        EXPECT_EQ(whole[0], paragraph) << "joined back, runs merged where their formatting agrees";
    }
}

TEST(WriteSentences, OnlyLongParagraphsAreCut) {
    std::vector<Paragraph> paragraphs(2);
    paragraphs[0].runs = {run("Short. Kept.")};
    paragraphs[1].runs = {run("Long. Cut.")};
    const Pieces pieces = cut_at_sentences(paragraphs, [&](const Paragraph& p) { return &p == &paragraphs[1]; });
    EXPECT_EQ(texts(pieces), (std::vector<std::string>{"Short. Kept.", "Long. ", "Cut."}));
    // The uncut paragraph and the first piece of the cut one both start fresh; only the second
    // piece continues.
    EXPECT_EQ(pieces.continues, (std::vector<std::uint8_t>{0, 0, 1}));
}

}  // namespace
}  // namespace velmora::write
