#pragma once
// One segment of a problem description split into plain text and links.
#include <string>
#include <vector>

struct TTextLinkSegment {
    std::wstring m_wsText;   // the characters of the description the segment covers
    std::string m_sUrl;      // the address a click opens; empty for plain text
    std::wstring m_wsExtra;  // full text of a plain segment shortened for display
};

using TTextLinkSegments = std::vector<TTextLinkSegment>;

TTextLinkSegment MakeTextLinkSegment(std::wstring wsText, std::string sUrl, std::wstring wsExtra);
void AppendTextLinkSegment(TTextLinkSegments& segments, TTextLinkSegment&& segment);

// Replaces the text of a split description by an edited text. The segments' texts are
// joined until the joined text stops being a prefix of the new text; when that never
// happens the segments stay, and text added after them becomes a plain segment (true). Otherwise, unless bForce is set, a later segment with
// an address refuses the change (false); else the segment where the texts part takes the
// rest of the new text, the segments after it are removed, and the result is true.
bool ReplaceSegmentsText(TTextLinkSegments& segments, const std::wstring& wsNewText, bool bForce);
