#pragma once
// An XML document (an SVG picture, the HTML report) parsed with expat, for the tests that check
// what the program writes.

#include <expat.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace lumivane {

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;               // its own character data
  std::vector<size_t> ancestors;  // the elements it stands in, outermost first
};

// Every element of a document in order, with its attributes and character data; `error` is
// expat's message when the document is not well-formed.
struct ParsedXml {
  std::vector<Element> elements;
  std::string error;
  std::vector<std::string> Texts(const std::string& name) const {
    std::vector<std::string> texts;
    for (const Element& element : elements)
      if (element.name == name) texts.push_back(element.text);
    return texts;
  }
  std::vector<const Element*> All(const std::string& name) const {
    std::vector<const Element*> found;
    for (const Element& element : elements)
      if (element.name == name) found.push_back(&element);
    return found;
  }
};

inline ParsedXml ParseXml(const std::string& document) {
  ParsedXml parsed;
  std::vector<size_t> open;
  struct State {
    ParsedXml* parsed;
    std::vector<size_t>* open;
  } state{&parsed, &open};
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* s = static_cast<State*>(data);
        Element element{name, {}, {}, *s->open};
        for (int k = 0; attributes[k]; k += 2)
          element.attributes[attributes[k]] = attributes[k + 1];
        s->open->push_back(s->parsed->elements.size());
        s->parsed->elements.push_back(std::move(element));
      },
      [](void* data, const XML_Char*) { static_cast<State*>(data)->open->pop_back(); });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
    auto* s = static_cast<State*>(data);
    if (!s->open->empty()) s->parsed->elements[s->open->back()].text.append(text, length);
  });
  if (XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_ERROR)
    parsed.error = XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  return parsed;
}

// No attribute (coordinates, sizes) holds a number written as nan or inf.
inline void ExpectNoNumberNotFinite(const ParsedXml& parsed) {
  for (const Element& element : parsed.elements) {
    for (const auto& [name, value] : element.attributes) {
      EXPECT_EQ(value.find("nan"), std::string::npos) << element.name << " " << name;
      EXPECT_EQ(value.find("inf"), std::string::npos) << element.name << " " << name;
    }
  }
}

}  // namespace lumivane
