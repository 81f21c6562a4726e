// The 32 built-in punctuation mappings: what the editor shows and resets to, and what the data
// generator writes as the shipped punct.def, so both always agree. Only the header: the
// generator takes the table without linking the pane.
#pragma once

#include <array>

namespace advpane {

struct DefaultKeyMapItem {
  char key;
  const char* value;
};

// In the order the editor has always listed them.
inline constexpr std::array<DefaultKeyMapItem, 32> kDefaultKeyMapItems = {{
    {',', "，"},   {'.', "。"},   {'<', "《〈"}, {'>', "》〉"}, {'?', "？"}, {'/', "、"},
    {'\'', "‘’"},  {'"', "“”"},   {';', "；"},   {':', "："},   {'[', "【"}, {']', "】"},
    {'{', "『「"}, {'}', "』」"}, {'\\', "÷"},   {'|', "§"},    {'+', "＋"}, {'=', "＝"},
    {'-', "－"},   {'_', "——"},   {')', "）"},   {'(', "（"},   {'*', "×"},  {'&', "※"},
    {'^', "……"},   {'%', "％"},   {'$', "¥"},    {'#', "＃"},   {'@', "◎"},  {'!', "！"},
    {'~', "～"},   {'`', "·"},
}};

}  // namespace advpane
