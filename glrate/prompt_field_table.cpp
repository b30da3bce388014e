/*
 * Builds the table of prompts the pass asks its questions from and turns it into the form the
 * screen uses. BuildPromptTable fills the choice lists from the program data, writes the constant
 * slots over the table in the shared block and then lays the build's settings on top, so later
 * writes win. In the block a slot names its answer variable and its choice list by number.
 * MakeScreenPromptTable resolves those numbers through PromptAnswerVariable and PromptListItems,
 * so it has to run after BuildPromptTable, and the answer variables it refers to lie in that same
 * block.
 */
#include "glrate/prompt_field_table.hpp"

#include <cmath>

#include "formats/rating_table_io.hpp"
#include "glrate/program_data.hpp"
#include "glrate/rater_shared_block.hpp"
#include "platform/ascii_text.hpp"
#include "platform/basic_number.hpp"
#include "platform/dos_error.hpp"
#include "platform/subscript.hpp"

namespace zq::glrate {
namespace {

using platform::DosError;
namespace dos_error = platform::dos_error;

constexpr std::int16_t kChoice = common::PROMPT_CHOICE;
constexpr std::int16_t kZeroBased = common::PROMPT_CHOICE_ZERO_BASED;
constexpr std::int16_t kNumber = common::PROMPT_NUMBER;
constexpr std::int16_t kText = common::PROMPT_TEXT;
constexpr std::int16_t kDisplay = common::PROMPT_DISPLAY;
constexpr std::int16_t kMessage = common::PROMPT_MESSAGE;

constexpr std::int16_t kRange = common::PF_RANGE;
// No default shown, several choices: the flags of the menus.
constexpr std::int16_t kMenuFlags = common::PF_NO_DEFAULT | common::PF_MULTI_SELECT;

// A slot with a text written as it stands.
constexpr PromptSlotDef S(std::int16_t slot, std::string_view text, std::int16_t type = kChoice,
                          std::int16_t flags = 0, std::int16_t answer = kMemberNone,
                          std::int16_t choices = kListNone, std::int16_t count = 0) {
  // The text is written even when it is empty, so slot 49 loses whatever text the block held
  // there.
  return {slot, true, text, answer, choices, count, type, flags, true};
}
// A choice slot with its list.
constexpr PromptSlotDef L(std::int16_t slot, std::string_view text, std::int16_t choices,
                          std::int16_t count, std::int16_t flags = 0,
                          std::int16_t answer = kMemberNone) {
  // A count of 0 makes WriteSlot leave the column alone; slots 74 and 150 pass it because
  // BuildPromptTable works out their counts. The -4 of slot 75 is replaced there as well.
  return {slot, true, text, answer, choices, count, kChoice, flags, true};
}
// A listed slot whose text the chained program sets: it gets its columns
// but keeps the text the block holds.
constexpr PromptSlotDef T(std::int16_t slot, std::int16_t type, std::int16_t flags = 0,
                          std::int16_t answer = kMemberNone) {
  // With writesText false the empty text is not copied; with listed true the flags are written
  // even when they are 0.
  return {slot, false, {}, answer, kListNone, 0, type, flags, true};
}
// A slot outside the list that only gets a type (and what it names besides).
constexpr PromptSlotDef Typed(std::int16_t slot, std::int16_t type, std::int16_t flags = 0,
                              std::int16_t answer = kMemberNone, std::int16_t choices = kListNone) {
  // With listed false, flags of 0 leave the block's flags standing, where T would clear them.
  return {slot, false, {}, answer, choices, 0, type, flags, false};
}

// The slots as the New York build writes them; the texts must stay exactly
// as they are (the quote screens show them).
constexpr PromptSlotDef kReferenceSlots[] = {
    L(0, R"(\@0601  \1\l \Gs\0)", kListSublineNames, 3, kMenuFlags),
    L(1, R"(\S Limits \1Rating Procedure\0)", kListLimitsProcedures, 2),
    S(2, R"(\S \1\c\0)"),
    S(3, R"(\S \1\U \V\0 \L)"),
    S(4, R"(\E \1\c\0)", kNumber, kRange),
    S(5, R"(\E \1\U \V\0 \L)", kNumber, kRange),
    S(6, R"(\s \ \ \W)", kDisplay),
    S(7, R"(\c \ \ \W \ \ \is)", kDisplay),
    S(8, R"(\0\@1001\E B.I. Limits Code\0\.)", kChoice, 0, kMemberNone, kListNone, 100),
    S(9, R"(\0\@1201\E P.D. Limits Code\0\.)", kChoice, 0, kMemberNone, kListNone, 100),
    S(10, R"(\0\@1201\E \1Limits Code\0\.)", kChoice, 0, kMemberNone, kListNone, 100),
    S(11, R"(\0\@1401\E Table \X \F\0\.)", kNumber, kRange, kMemberLimitFactorValue0),
    S(12, R"(\0\@1601\E Table \Y \F\0\.)", kNumber, kRange, kMemberLimitFactorValue1),
    S(13, R"(\0\@1801\E Table \Z \F\0\.)", kNumber, kRange, kMemberLimitFactorValue2),
    S(14, R"(\0\@1501\E \p\ \i\0\.)", kNumber, kRange),
    S(15, R"(\5Invalid Limits\0 \ \ \L \w \o: \W \ \L \w \a:  \X \ \ \w \o Greater Than \w \a)",
      kMessage),
    L(17, R"(Does a \1\p \a \0Apply?)", kListYesNo, 2),
    L(18, R"(\S \1\A \D\0)", kListDeductibleKinds, 4),
    L(19, R"(\S \1\D Type)", kListDeductibleTypes, 2),
    S(20, R"(\S \1\D \L)"),
    S(21, R"(\W \D)", kDisplay),
    S(22, R"(\0\@0801\E \D \L\0\.)", kNumber, kRange),
    S(23, R"(\0\@1001\E Limits Code\0\.)", kChoice, 0, kMemberNone, kListNone, 100),
    S(24, R"(\0\@1201\E Table \X \F\0\.)", kNumber, kRange, kMemberLimitFactorValue0),
    L(25, R"(Do You Want \1Premises Medical Payments?\0)", kListYesNo, 2),
    S(26, R"(\X \1\w \Y \L\0)"),
    S(27, R"(\X \1\w \Y \L\0)", kNumber, kRange),  // a copy of slot 26
    S(28, R"(\E \1Basic Limits \R\0)", kNumber, kRange),
    S(29, R"(\L \w \u:  \X)", kDisplay),
    S(30, R"(\L \w \v: \Y)", kDisplay),
    S(31, R"(\E \1\y\0)", kNumber, kRange),
    S(32, R"(\0\@1501\E \r\ Medical Payments \F\0\.)", kNumber, kRange),
    S(33, R"(\E \1\C \N\0)", kNumber, kRange, kMemberLimitFactorValue0),
    S(34, R"(\5 \C \Z Not Found\0)", kMessage),
    S(35, R"(If \1Dummy \C\0 Press \1F3\0)"),
    S(36, R"(\E \C \1\B\0)", kText),
    S(37, R"(\E \1\k \N\0)", kChoice, 0, kMemberNone, kListNone, 200),
    S(38, R"(\S \1\T\0)"),
    S(39, R"(\C \N (a) Rated \ \ \E \1Basic Limits \R\0)", kNumber, kRange),
    S(40, R"(\@1001If \1Not Applicable\0 Press \1F3\0)", kDisplay),
    S(41, R"(\C \N (a) Rated \ \ \E \1\y\0)", kNumber, kRange),
    L(42, R"(Exclude \1XCU Perils?)", kListYesNo, 2),
    S(43, R"(\E \1XCU Rate\0\.)", kNumber, kRange),
    L(44, R"~(Do You Want to \1Include U Peril?\0\ (Underground \p))~", kListYesNo, 2),
    S(45, R"(\E \1U Rate\0\.)", kNumber, kRange, kMemberLimitFactorValue5),
    L(46, R"(\S \1Premium Base)", kListPremiumBases, 17),
    L(47, R"(\S \1Exposure Reporting Base\0)", kListExposureBases, 7),
    Typed(48, kNumber, kRange, kMemberLimitFactorValue2),
    S(49, ""),
    T(50, kNumber, kRange, kMemberPackageRow0),
    L(51, R"(Is \1Exclusion 'C'\0 Deleted?)", kListYesNo, 2, 0, kMemberHeaderInt23),
    T(52, kNumber, kRange, kMemberPackageRow3),
    T(53, kDisplay),
    S(54, R"(\0\@0801\E \b\ \H \F\0\.)", kNumber, kRange, kMemberPackageRow6),
    S(55, R"(\0\@1101\E \p\ \H \F\0\.)", kNumber, kRange, kMemberPackageRow9),
    S(58, R"(Classification Table is Missing \ Please Reload the Revision Disk)", kMessage),
    L(60, R"(\S \1Print \0\O)", kListPrintOptions, 5),
    S(61, R"(\E \1Memo)", kText, 0, kMemberMemoText),
    S(62, R"(\S \1\G      \0When \1Done \0\J \1F2)", kZeroBased, common::PF_NO_DEFAULT, kMemberNone,
      kListNone, 10),
    S(63, R"(\E \1Name)", kText),
    S(64, R"(\E \1Premium)", kNumber),
    S(65, R"(\E \1Return/Additional Premium)", kNumber),
    S(66, R"(\E \1Coding)", kNumber),
    S(67, R"(\0\J \1Return \0to continue \.)", kMessage),
    S(68, R"(\0\J \1Return \0to pause and resume)", kDisplay),
    S(70, R"(\0If \1None \0\J \1F2\0  )", kDisplay),
    S(71, R"(\0When \1Done \0\J \1F2\0)", kDisplay),
    Typed(72, kMessage),
    Typed(73, kMessage),
    L(74, R"(\S \1Package Group)", kListPackageGroups, 0),
    L(75, R"(\@0501  Printout \1Type)", kListPrintoutTypes, -4, kMenuFlags),
    S(76, R"(Please put \1\Z \0Disk in drive \1\Y)", kMessage),
    S(77, R"(\S \1Underwriting Modifier)", kChoice, common::PF_NO_DEFAULT),
    S(78, R"(\E Modifier \1\Z    )", kNumber, kRange),
    L(80, R"(\@0602  \1Policy \m\0)", kListPolicyMenu, 12, kMenuFlags),
    S(81, R"(\1If Any\0 \J \1F2\0)", kDisplay),
    S(82, R"(\E \1CSL \F\0\.)", kNumber, kRange),
    S(83, "", kMessage),  // made from the policy menu
    S(84, R"(  \0When \1Done \0\J \1F2\0)", kDisplay),
    S(85, R"(\S \1\l to \Y\0)"),
    S(86, R"(\C \N\1 \Y \2\Z\0\ )", kMessage),
    S(87, R"(\5\l to \Q\0\ \ \Z)", kMessage),
    S(88, R"(To \1\Q\0 \J \1F3\0)", kMessage),
    S(89, R"(To \1Cancel \Q\0 \J \1Any Key\0)", kMessage),
    S(90, ""),  // built below
    S(91, R"(\@2301\E \1New Value\0 for \Z\.)", kNumber, kRange),
    S(92, R"(\E \1Final Premium Modifier\.\0)", kNumber, kRange, kMemberHeaderReal27),
    S(93,
      R"(\2Current GL Premium: \X\ \ \2Current Target Underwriting Modifier:\Y\ \ \ \0\E \1Target Premium)",
      kNumber, kRange, kMemberLimitFactorValue0),
    S(94, R"(\ \ \2Cannot make Underwriting Modifier \Y enough to produce premium)", kMessage),
    S(95, R"(\ \ \2Premium cannot be less than Manually Rated Coverages Total \Z)", kMessage),
    L(96, R"(\@0602  \1Subline \m\0)", kListSublineMenu, 8, kMenuFlags),
    S(97, R"(\E \1\C ID\0 \N)"),
    Typed(98, kMessage),
    L(99, R"(\@0602  \1Code \m\0)", kListCodeMenu, 16, kMenuFlags),
    S(100, R"(\E Medical Payments \1\F\0\.)", kNumber, kRange),
    L(101, R"(\S \1\h \G)", kListRatingKinds, 2),
    L(102, R"(\S \1\h Base\0)", kListRoundingBases, 8),
    Typed(105, kChoice, 0, kMemberHeaderInt41, kListTerritories),
    S(106, R"(\5\G Amended (Cannot \Q))", kMessage),
    S(107,
      R"(Excess \L Entered.  Manual \R Does Not Apply. \ \ \C \N (a) Rated \ \ \E \1Basic Limits \R\0)",
      kNumber, kRange),
    S(108,
      R"(Excess \L Entered.  Manual \R Does Not Apply. \ \ \C \N (ELP)  \ \ \E \1Loss Cost \0)",
      kNumber, kRange),
    S(110, R"(\C \N (a) Rated\ \ \E \1\b \y\0)", kNumber, kRange, kMemberLimitFactorValue1),
    S(111, R"(\C \N (a) Rated\ \ \E \1\p \y\0)", kNumber, kRange),
    S(112, R"(\0\@1201\E \j\ Medical Payments \F\0\.)", kNumber, kRange),
    S(113, "", kMessage),
    S(114, R"(  \1\S\0 \O     \0When \1Done \0\J \1F2\0     To \1Print\0 Press \1F3\0)", kMessage),
    S(115, R"(\5\G Amended (Cannot \Q))", kMessage),
    S(116, R"(\0\@1401\E Table \Y \F\0\.)", kNumber, kRange, kMemberLimitFactorValue1),
    S(117, R"(\0\@1601\E Table \Z \F\0\.)", kNumber, kRange, kMemberLimitFactorValue2),
    S(118,
      R"(\@2001\0\S \1Class\@2040When \1Done\0 Press \1F2\0\@2140Press \1Return \0for Next Page\@2201 \@2201\.)",
      kChoice, common::PF_NO_DEFAULT),
    S(119, R"(\5No Classes Found)", kMessage),
    S(120, R"(\E \1\C \N\0 or \1Search Key)", kText),
    L(121, R"(\S \1Increased Limits Table)", kListTables123, 3),
    L(122, R"(\S \1Increased Limits Table)", kListTablesABC, 3),
    L(123, R"(Apply \1Transition Program?)", kListYesNo, 2),
    S(124, R"(\E \1Old Exposure Base\.)", kNumber, kRange, kMemberLimitFactorValue1),
    L(125, R"(\S \1Policy Type)", kListPolicyTypes, 2, 0, kMemberHeaderInt21),
    L(126, R"(\S \1Maturity Year)", kListMaturityYears, 5, 0, kMemberHeaderInt22),
    S(127, R"(\E \1Retroactive Date)", kDisplay),
    L(128, R"(\@0601  \1Exclusions and Endorsements)", kListExclusions, 9, kMenuFlags),
    S(129, R"(\Z \ \ \E \1Adjustment \F\.)", kNumber, kRange),
    S(130, R"(\@0601\Z\@0803Minimum      Maximum\@0905\X\@0918\Y\@1101\E \1Adjustment \F\.)",
      kNumber, kRange),
    L(132, R"(Does \1Products \0Apply?)", kListYesNo, 2),
    S(133, R"(\5\l Amended (Cannot \Q))", kMessage),
    S(134, R"(\l \1Reinstated)", kMessage),
    S(136, R"(\C \1Reinstated)", kMessage),
    S(138, R"(\0\@1201\E \D \F\0\.)", kNumber, kRange, kMemberLimitFactorValue0),
    S(139, R"(\E \1Entry Date)", kDisplay),
    S(140, R"(\0To \1View Codes \0\J \1F3\0)", kDisplay),
    S(141, R"(Transition Program (a) Rated \1Minimum \0Conversion \Fs\.)", kNumber, 0,
      kMemberLimitFactorValue3),
    S(142, R"(Transition Program (a) Rated \1Maximum \0Conversion \Fs\.)", kNumber, 0,
      kMemberLimitFactorValue4),
    S(143, R"(\E \1Tax Location \0\C)", kText, 0, kMemberNone, kListNone, -6),
    S(144, R"(\1If None\0 \J \1F2\0)", kDisplay),
    S(145, R"(\5 \C \Z has not been Deleted\0)", kMessage),
    L(150, R"(\S \1Current Year\0 In Transition Program)", kListTransitionYears, 0, 0,
      kMemberHeaderInt30),
    S(151, R"(\@1015Loss Cost            Multiplier)", kDisplay),
    Typed(152, kNumber),
    S(153, R"(\@1236\.)", kNumber),
};

// The state slots of the New York build.
constexpr PromptSlotDef kNewYorkCodeTypeSlot =
    L(148, R"(\1Select\0 the type of code)", kListCodeTypes, 3);
// The Louisiana question uses slot 154 too. BuildPromptTable writes that one later, so it wins if
// a build has both settings on.
constexpr PromptSlotDef kNewYorkCitySlot =
    S(154, R"(\E 3 Digit \1New York City \T \C)", kChoice, kRange);
constexpr PromptSlotDef kNewYorkCityMessageSlot = S(155, R"(\ \5Invalid \C)", kMessage);
constexpr std::string_view kLouisianaQuestion =
    R"(Does the \1Louisiana Payroll Limitation Exception \0Apply?)";

// The lists the New York build holds as constants.
constexpr std::array<std::string_view, 17> kPremiumBaseNames = {
    "Area",           "Total Cost", "Admissions",   "Payroll",
    "Gross Sales",    "Other",      "Units",        "Each",
    "Each Attendant", "Per Game",   "Per Location", "Per Member",
    "Acres/Acreage",  "Per Range",  "Per Mile",     "Each Registrant",
    "Per Permit"};
// The first seven unit codes are the same in every build; the ten "Each"
// to "Per Permit" kinds take the build's code.
constexpr std::array<char, 7> kPremiumBaseFirstUnits = {'A', 'C', 'M', 'P', 'S', 'T', 'U'};
// Slot 18 states the count of 4 separately, so a name added or removed here needs that count
// changed too. The same goes for kDeductibleTypes and slot 19.
constexpr std::array<std::string_view, 4> kDeductibleKinds = {
    "No Deductible", "Bodily Injury Deductible", "Property Damage Deductible", "Both Deductibles"};
constexpr std::array<std::string_view, 2> kDeductibleTypes = {"Per Claim", "Per Occurrence"};
// Slot 148 offers these under StateQuestion::kNewYork; under kSurcharge the same slot asks a yes
// or no question instead.
constexpr std::array<std::string_view, 3> kCodeTypes = {
    "Municipal Liability (except as noted in option 2)",
    "Miscellaneous & Buildings or Premises Liability", "Not a Municipal Liability"};

// Takes count items off the reader, not N. A smaller count leaves the rest of the list as it was;
// a count above N would write past the array.
template <std::size_t N>
void ReadList(ProgramDataReader& data, std::array<std::string, N>& list, std::size_t count = N) {
  for (std::size_t i = 0; i < count; ++i) list[i] = data.ReadText();
}

template <std::size_t N, std::size_t M>
void SetList(std::array<std::string, N>& list, const std::array<std::string_view, M>& texts) {
  // A list may have more places than there are texts; the places left over keep what they held.
  static_assert(M <= N);
  for (std::size_t i = 0; i < M; ++i) list[i] = std::string(texts[i]);
}

// The reader only knows "next item", so the order and length of these reads are the layout of the
// data. Swapping two reads, or reading one item too many, would put wrong texts into every list
// that follows.
void ReadChoiceLists(ProgramDataReader& data, const BuildSettings& settings, PromptLists& lists) {
  ReadList(data, lists.sublineNames);
  ReadList(data, lists.exposureBases);
  ReadList(data, lists.printOptions);
  ReadList(data, lists.printoutTypes);
  // The count is given because policyMenu has a further place, index 12, that has no item in the
  // data. Reading by the size of the list would take the first subline menu item.
  ReadList(data, lists.policyMenu, 12);
  ReadList(data, lists.sublineMenu);
  ReadList(data, lists.codeMenu, 16);
  ReadList(data, lists.ratingKinds);
  ReadList(data, lists.roundingBases);
  ReadList(data, lists.tables123);
  ReadList(data, lists.tablesABC);
  ReadList(data, lists.policyTypes);
  ReadList(data, lists.maturityYears);
  ReadList(data, lists.exclusions);
  ReadList(data, lists.transitionYears);

  // The build's menus: a thirteenth policy item before "Rate Policy"; the
  // code menu without "Municipality Code", its XCU item and last item maybe
  // renamed.
  if (!settings.policyMenuInsert.empty()) {
    // The last item moves from index 11 to 12 before index 11 is overwritten; the other way round
    // it would be lost. The count that goes with the longer menu comes from
    // settings.policyMenuCount.
    lists.policyMenu[12] = lists.policyMenu[11];
    lists.policyMenu[11] = std::string(settings.policyMenuInsert);
  }
  // A count of 15 blanks codeMenu[15]; a count of 16 blanks nothing.
  for (int i = settings.codeMenuCount; i < 16; ++i) lists.codeMenu[i].clear();
  if (!settings.xcuRatingItem.empty()) {
    for (std::string& item : lists.codeMenu) {
      // The item is found by its text, not its place, so the wording in the program data has to
      // match exactly or the new name is not applied.
      if (item == "XCU Rating") item = std::string(settings.xcuRatingItem);
    }
  }
  if (!settings.codeMenuLastItem.empty()) {
    // Renames the last item still on the menu, so a count of 15 changes codeMenu[14]. The count
    // must be at least 1.
    lists.codeMenu[settings.codeMenuCount - 1] = std::string(settings.codeMenuLastItem);
  }
}

void SetCodeLists(const BuildSettings& settings, const RaterSharedBlock& block,
                  PromptLists& lists) {
  const auto& dictionary = block.startupTables.promptDictionary;
  // These are the words the escapes \c (29) and \s (45) stand for, so the dictionary must be in
  // the block before this runs.
  lists.limitsProcedures = {dictionary[29], dictionary[45]};
  SetList(lists.premiumBases, kPremiumBaseNames);
  for (std::size_t i = 0; i < lists.premiumBaseUnits.size(); ++i) {
    // Units go by position in kPremiumBaseNames: index 0, "Area", gets 'A' and index 6, "Units",
    // gets 'U', while index 7, "Each", is the first to take the build's code. Reordering the names
    // would pair them with wrong units.
    lists.premiumBaseUnits[i] = static_cast<std::uint8_t>(
        i < kPremiumBaseFirstUnits.size() ? kPremiumBaseFirstUnits[i] : settings.eachKindUnitCode);
  }
  SetList(lists.deductibleKinds, kDeductibleKinds);
  SetList(lists.deductibleTypes, kDeductibleTypes);
  SetList(lists.codeTypes, kCodeTypes);
}

// Writes the entries the slot gives and leaves the others as the block holds
// them.
void WriteSlot(PromptFieldTable& table, const PromptSlotDef& def) {
  const auto slot = static_cast<std::size_t>(def.slot);
  // Copies the text, so a definition made on the spot from the settings need not outlive the call.
  if (def.writesText) table.texts[slot] = std::string(def.text);
  PromptFieldTable::Columns& c = table.columns[slot];
  // The "none" values mean "leave alone" here, so this function can't take an answer, a list or a
  // count away from a slot. A caller that wants that has to set the column itself.
  if (def.answer != kMemberNone) c[common::PT_ANSWER] = def.answer;
  if (def.choices != kListNone) c[common::PT_CHOICES] = def.choices;
  if (def.count != 0) c[common::PT_COUNT] = def.count;
  c[common::PT_TYPE] = def.type;
  // A listed slot with flags 0 clears the old flags; an unlisted one changes them only when it
  // brings some.
  if (def.listed || def.flags != 0) c[common::PT_FLAGS] = def.flags;
}

}  // namespace

// Gives the constant slots before any build's changes. Slots 148, 154 and 155 are not among them,
// and the text of 83 and 90 is still empty.
std::span<const PromptSlotDef> ReferencePromptSlots() { return kReferenceSlots; }

// Replaces each dictionary escape by its word in a single pass; an escape inside an inserted word
// is not expanded in that pass. The dictionary is indexed by word number from 1, which is why it
// has 53 places for 52 words.
std::string WriteOutDictionaryWords(std::string_view text,
                                    std::span<const std::string, 53> dictionary) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has no letter after it and is copied like any other character.
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[i + 1];
    // \A is word 1 and \T word 20. Words 21 to 26 can't be reached by an escape, since \U to \Z
    // are placeholders.
    if (c >= 'A' && c <= 'T') {
      out += dictionary[static_cast<std::size_t>(c - 'A' + 1)];
    } else if (c >= 'a' && c <= 'z') {
      // \a is word 27 and \z word 52, the last one.
      out += dictionary[static_cast<std::size_t>(c - 'a' + 27)];
    } else {
      // Every other escape, the placeholders \U to \Z among them, stays.
      out += text[i];
      // Both characters go out together, so \1 or \@ comes through unchanged.
      out += c;
    }
    // Steps over the character just handled. Without it the letter would be copied again after its
    // word, and the second of two backslashes would start an escape of its own.
    ++i;
  }
  return out;
}

// The reader must stand at the first item of the choice lists, and the block's dictionary, class
// group list, limit lists and region values must already be filled, because texts and counts are
// made from them.
void BuildPromptTable(ProgramDataReader& data, const BuildSettings& settings,
                      RaterSharedBlock& block) {
  // The lists come before the slots because slot 83 is made from a policy menu item. The
  // "Reserved" texts have to follow the reading, which would otherwise overwrite them.
  PromptLists& lists = block.promptLists;
  ReadChoiceLists(data, settings, lists);
  SetCodeLists(settings, block, lists);
  // A region flag "2" reserves the two printing choices.
  if (block.regionFlag == '2') lists.printOptions[1] = lists.printOptions[2] = "Reserved";

  PromptFieldTable& table = block.promptTable;
  // The count limits what MakeScreenPromptTable carries over; the writes below don't look at it.
  table.slotCount = settings.promptSlotCount;
  for (const PromptSlotDef& def : kReferenceSlots) WriteSlot(table, def);

  // The slots whose text or count is made here.
  table.texts[83] = lists.policyMenu[10] + " \\1Not Applicable\\0";
  // Slots 83 and 90 are filled after the loop, which has just set them to empty, and before the
  // dictionary words are written out, since this text holds \S, \G and \J. The number of blanks
  // must not be negative: the cast would make it a huge length.
  table.texts[90] = "\\S \\1\\G\\0 Variable     When \\1Done\\0 \\J \\1F2\\0 \\@2301" +
                    std::string(static_cast<std::size_t>(settings.variableSlotBlanks), ' ') +
                    "\\@2301\\.";
  // The number of groups is kept as the first value of the class group list. The group names
  // themselves are not set in this function.
  table.columns[74][common::PT_COUNT] = platform::RoundToInt16(block.classGroupList.value[0][0]);
  // The right end is trimmed first, so a "3" padded with blanks still counts and shortens the list
  // to three printout types.
  const bool transaction3 = platform::TrimRight(block.regionStrings[12]) == "3";
  const std::int16_t printoutCount = transaction3 ? 3 : 4;
  // The sign is the build's choice: with the flag off, four types are stored as -4 and three as
  // -3.
  table.columns[75][common::PT_COUNT] =
      settings.printoutCountPositive ? printoutCount : static_cast<std::int16_t>(-printoutCount);
  // Two subscripts in turn: the first picks the element, the second the list inside it.
  table.columns[150][common::PT_COUNT] = platform::CheckedAt(
      platform::CheckedAt(block.limitLists, settings.transitionYearsElement, "LimitLists"),
      settings.transitionYearsList, "LimitLists");
  // These two counts must fit what ReadChoiceLists did to the menus: 13 when an item was inserted
  // into the policy menu, and fewer than 16 when the code menu was cut.
  table.columns[80][common::PT_COUNT] = settings.policyMenuCount;
  table.columns[99][common::PT_COUNT] = settings.codeMenuCount;
  // Replaces both the text and the count of -6 that the constant slot has just written.
  table.texts[143] = std::string(settings.locationCodeText);
  table.columns[143][common::PT_COUNT] = settings.locationCodeCount;

  // The state slots.
  switch (settings.stateQuestion) {
    case StateQuestion::kNewYork:
      WriteSlot(table, kNewYorkCodeTypeSlot);
      break;
    case StateQuestion::kSurcharge:
      // The text comes from the settings, and the yes or no answer goes to headerInts[40].
      WriteSlot(table, L(148, settings.surchargeQuestion, kListYesNo, 2, 0, kMemberHeaderInt40));
      // WriteSlot doesn't touch this column, so an old value in the block would otherwise stay in
      // force.
      table.columns[148][common::PT_POSITIONS] = 0;  // the question has no position list
      break;
    // Slot 148 keeps whatever the block already held.
    case StateQuestion::kNone:
      break;
  }
  if (settings.newYorkCitySlots) {
    // The question at 154 and its "Invalid" message at 155 are written together, under one
    // setting.
    WriteSlot(table, kNewYorkCitySlot);
    WriteSlot(table, kNewYorkCityMessageSlot);
  }
  if (settings.louisianaQuestion) {
    WriteSlot(table, L(154, kLouisianaQuestion, kListYesNo, 2, 0,
                       settings.louisianaAnswerStored ? kMemberLouisianaAnswer : kMemberNone));
    // A question that stores its answer nowhere names no answer variable.
    if (!settings.louisianaAnswerStored) table.columns[154][common::PT_ANSWER] = kMemberNone;
  }

  // This has to come after the texts above are in place and before the settings' own slot texts,
  // which are not to be expanded.
  if (settings.dictionaryWordsWrittenOut) {
    // The words GLRA2 writes out are those of the program data's dictionary.
    std::array<std::string, 53> words;
    // Word 1 is at index 75 and word 52 at index 126; words[0] stays empty. The offset fits
    // kProgramData only: in kGeneration17ProgramData the four extra items stand in front of the
    // dictionary and shift it.
    for (std::size_t i = 1; i < words.size(); ++i)
      words[i] = std::string(kProgramData[kFirstDictionaryWordItem + i - 1]);
    // Slots such as 50, 52 and 53, whose text is not written here, keep their escapes.
    for (const PromptSlotDef& def : kReferenceSlots) {
      if (def.writesText)
        table.texts[def.slot] = WriteOutDictionaryWords(table.texts[def.slot], words);
    }
    // Slot 148 is not in kReferenceSlots, so the loop above doesn't reach it.
    for (int slot : {83, 90, 148})
      table.texts[slot] = WriteOutDictionaryWords(table.texts[slot], words);
    table.texts[143] = WriteOutDictionaryWords(table.texts[143], words);
  }
  // These texts go in last and as they stand, replacing whatever the steps above put into the
  // slot.
  for (const SlotText& t : settings.slotTexts) {
    // A negative slot number marks an entry that is not used.
    if (t.slot >= 0) table.texts[static_cast<std::size_t>(t.slot)] = std::string(t.text);
  }
}

// Returns a view into the block, not a copy, so the block must outlive it. The span covers the
// whole array, blank places included; how many entries count is in the slot's PT_COUNT column.
std::span<const std::string> PromptListItems(const RaterSharedBlock& block, std::int16_t list) {
  const PromptLists& l = block.promptLists;
  switch (list) {
    case kListSublineNames:
      return l.sublineNames;
    case kListExposureBases:
      return l.exposureBases;
    case kListPrintOptions:
      return l.printOptions;
    case kListPrintoutTypes:
      return l.printoutTypes;
    case kListPolicyMenu:
      return l.policyMenu;
    case kListSublineMenu:
      return l.sublineMenu;
    case kListCodeMenu:
      return l.codeMenu;
    case kListRatingKinds:
      return l.ratingKinds;
    case kListRoundingBases:
      return l.roundingBases;
    case kListTables123:
      return l.tables123;
    case kListTablesABC:
      return l.tablesABC;
    case kListPolicyTypes:
      return l.policyTypes;
    case kListMaturityYears:
      return l.maturityYears;
    case kListExclusions:
      return l.exclusions;
    case kListTransitionYears:
      return l.transitionYears;
    case kListYesNo:
      // This list and the territory lines belong to other tables of the block, so BuildPromptTable
      // doesn't fill them.
      return block.startupTables.yesNoList;
    case kListLimitsProcedures:
      return l.limitsProcedures;
    case kListTerritories:
      return block.territoryTables.TerritoryLines;
    case kListPremiumBases:
      return l.premiumBases;
    case kListDeductibleKinds:
      return l.deductibleKinds;
    case kListDeductibleTypes:
      return l.deductibleTypes;
    case kListCodeTypes:
      return l.codeTypes;
    case kListPackageGroups:
      return l.packageGroups;
    default:
      // kListNone ends up here as well, so a caller has to test for it first.
      throw DosError(dos_error::kSubscriptOutOfRange, "prompt list " + std::to_string(list));
  }
}

// Turns a member number into a pointer to the variable itself, so an answer stored through it
// changes the block directly. The kind of pointer, to text, integer or real, follows from the
// member.
common::AnswerVariable PromptAnswerVariable(RaterSharedBlock& block, std::int16_t member) {
  switch (member) {
    case kMemberNone:
      return std::monostate{};
    case kMemberLimitFactorValue0:
    case kMemberLimitFactorValue1:
    case kMemberLimitFactorValue2:
    case kMemberLimitFactorValue3:
    case kMemberLimitFactorValue4:
    case kMemberLimitFactorValue5:
      // The six members must stay numbered one after another: kMemberLimitFactorValue5 less
      // kMemberLimitFactorValue0 has to give index 5.
      return &block.limitFactorValues[static_cast<std::size_t>(member - kMemberLimitFactorValue0)];
    case kMemberMemoText:
      return &block.policy.memo.memoText;
    case kMemberHeaderReal27:
      return &block.policy.header.headerReals[27];
    case kMemberHeaderInt21:
      return &block.policy.header.headerInts[21];
    case kMemberHeaderInt22:
      return &block.policy.header.headerInts[22];
    case kMemberHeaderInt23:
      return &block.policy.header.headerInts[23];
    case kMemberHeaderInt30:
      return &block.policy.header.headerInts[30];
    case kMemberHeaderInt40:
      // Holds the answer to the surcharge question of slot 148.
      return &block.policy.header.headerInts[40];
    case kMemberHeaderInt41:
      return &block.policy.header.headerInts[41];
    case kMemberPackageRow0:
      // The package members point to the first value of a row only. Slots 50, 52, 54 and 55 use
      // rows 0, 3, 6 and 9.
      return &block.policy.package.packageRows[0][0];
    case kMemberPackageRow3:
      return &block.policy.package.packageRows[3][0];
    case kMemberPackageRow6:
      return &block.policy.package.packageRows[6][0];
    case kMemberPackageRow9:
      return &block.policy.package.packageRows[9][0];
    case kMemberLouisianaAnswer:
      // This answer lies in the block itself, outside the policy records, unlike the header and
      // package answers.
      return &block.louisianaAnswer;
    default:
      throw DosError(dos_error::kSubscriptOutOfRange, "prompt member " + std::to_string(member));
  }
}

// The block is taken by non-const reference because the answer variables are handed out as
// pointers into it, so it must stay in place while they are in use.
common::PromptTable MakeScreenPromptTable(RaterSharedBlock& block) {
  const PromptFieldTable& source = block.promptTable;
  common::PromptTable table(source.slotCount);
  for (int s = 0; s < source.slotCount; ++s) {
    // Slots whose columns BuildPromptTable doesn't write, such as 16 and 56, come through too.
    // Their first two columns must hold numbers the lookups know, or the lookups throw.
    const PromptFieldTable::Columns& c = source.columns[static_cast<std::size_t>(s)];
    table.Text(s) = source.texts[static_cast<std::size_t>(s)];
    // Column 0 changes its meaning here: in the block it is a member number, in the screen's table
    // whatever ReferVariable returns for that variable. A slot without an answer goes through the
    // same call with an empty variant.
    table.PT(s, common::PT_ANSWER) = table.ReferVariable(PromptAnswerVariable(block, c[0]));
    // The test keeps kListNone away from PromptListItems, which would throw.
    if (c[1] != kListNone) {
      const std::span<const std::string> items = PromptListItems(block, c[1]);
      table.PT(s, common::PT_CHOICES) = table.KeepItems({items.begin(), items.end()});
    }
    // Columns 2 to 5 are plain numbers and are copied unchanged; only the first two need
    // resolving.
    for (int k = 2; k < 6; ++k) table.PT(s, k) = c[static_cast<std::size_t>(k)];
  }
  return table;
}

}  // namespace zq::glrate
