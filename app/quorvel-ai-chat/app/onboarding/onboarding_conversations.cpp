/*
 * Builds the starter conversations from fixed texts compiled into the program; no model is asked
 * and nothing is fetched. Questions are stored as one-line prompts and answers as markdown, and
 * small helpers wrap each as a user or assistant message. Answers that show a picture or a clip
 * get an HTML element appended, whose address is put together from the caller's host. The result
 * is a plain vector in the order the rows are later written, and it owns all its text. A database
 * that already holds the onboarding mark gets no rows, so an edit to these texts does not reach
 * it.
 */
#include "app/onboarding/onboarding_conversations.h"

#include <fmt/format.h>

namespace quorvel_ai_chat::app::onboarding {

namespace {

using models::message::MessageRole;

// The fixed assistant replies, in markdown.
constexpr std::string_view kA1a = R"md(Here are low-budget online business ideas you can start quickly:

| Idea | Cost | Speed to First Money | Why It Works |
|---|---|---|---|
| Freelance writing or editing | $0–$50 | 1–2 weeks | Every business needs clear words |
| Print-on-demand shop | $20–$100 | 2–4 weeks | No stock to buy or store |
| Social media management | $0–$30 | 1–3 weeks | Small shops lack the time to post |
| Online tutoring | $0–$20 | 1 week | Skills you already have become income |
| Digital templates (Notion, Canva) | $0–$40 | 2–6 weeks | Make once, sell many times |

Pick the idea that matches a skill you already have: your first customers come from that skill, not from spending money. Start with one offer and one channel.

Keep costs near zero until someone pays you. Then reinvest the first earnings into your biggest bottleneck.)md";

// A second answer to the same question as kA1a, kept in prose so that the threads differ in form
// as well as in ideas. The emoji are stored as their encoded bytes, so size() counts more than the
// visible characters and the file's encoding must be kept when it is edited.
constexpr std::string_view kA1b = R"md(Starting small is smart 💡. The lowest-cost businesses sell your time or your know-how first, so you can earn before you spend. Freelance services like writing, design, video editing or bookkeeping need little more than a laptop and a portfolio of two or three sample pieces. Answer every lead quickly and you can land a first paid job within days 🚀.

If you prefer products, try digital goods 📦: planners, spreadsheet templates, short guides or stock photos. You build them once and sell them again and again on marketplaces that bring their own traffic. Print-on-demand works the same way for shirts and mugs.

Whatever you choose, keep it simple 🌱. Talk to ten potential customers before you build anything, charge from day one, and track what brings sales. Small, steady wins add up faster than one big launch.)md";

// The third answer to kU1, as a bullet list. It refers to neither of the other two, because each
// stands in a thread of its own where the others are not part of the exchange.
constexpr std::string_view kA1c = R"md(A low budget works best when you start with what you already know. Here are a few ideas that need almost no money up front:

- **Freelancing:** offer writing, design, translation or coding on freelance platforms.
- **Reselling:** buy underpriced items at local sales and resell them online.
- **Digital downloads:** sell templates, checklists or printable art.
- **Coaching or tutoring:** teach a subject, a language or a hobby over video calls.

Choose one idea, test it for a month, and measure how many people pay. Drop what does not sell and double down on what does. A clear offer, a fair price and quick replies to customers matter more than a big budget.)md";

// Stored as finished text: the source list and its links are ordinary markdown that no code here
// looks up or numbers. The seven numbered sections are the base for the table in kA4b, so a
// section added, dropped or moved here should be followed there.
constexpr std::string_view kA4a = R"md(**Sources used:**
1. [Global EV Outlook 2024 – International Energy Agency](https://www.iea.org/reports/global-ev-outlook-2024)
2. [Electric vehicle – Wikipedia](https://en.wikipedia.org/wiki/Electric_vehicle)
3. [Alternative Fuels Data Center – U.S. Department of Energy](https://afdc.energy.gov/fuels/electricity)
4. [Electric vehicles – European Environment Agency](https://www.eea.europa.eu/en/topics/in-depth/electric-vehicles)
5. [Battery technology news – MIT Technology Review](https://www.technologyreview.com/topic/climate-change/)

# The Latest Major Developments in Electric Vehicles

Electric vehicles (EVs) have moved from a niche choice to a mainstream option in only a few years. Here is a summary of the key trends shaping the market, written for a general audience.

## 1. Sales Keep Growing Worldwide

Electric cars now make up a significant share of new car sales in many countries. China leads by a wide margin, and Europe follows, while the United States is growing more slowly but steadily. Growth has cooled a little in some markets as early adopters have already bought, but the long-term direction is still clearly upward.

**Why it matters:** more buyers mean more models, more chargers and lower prices over time.

## 2. Prices Are Coming Down

Battery packs are the most expensive part of an EV, and their cost has fallen sharply over the past decade. Carmakers are also building cheaper, simpler models aimed at everyday drivers rather than luxury buyers. In several markets, small electric cars are now priced close to comparable petrol cars, especially once running costs are counted.

**Why it matters:** the purchase price has been the biggest barrier for many households.

## 3. Batteries Are Getting Better

New battery chemistries are spreading. Lithium iron phosphate (LFP) batteries are cheaper and last longer, though they store a little less energy. Researchers and companies are also working on solid-state batteries, which promise faster charging and more range, and on sodium-ion batteries, which avoid scarce materials.

**Why it matters:** better batteries mean longer range, quicker charging and less worry about battery life.

## 4. Charging Networks Are Expanding

Public charging points are being installed quickly along highways, in cities and at workplaces. Fast chargers can now add hundreds of kilometres of range in under half an hour. In North America, many carmakers have agreed on a common charging plug, which should make charging simpler for drivers.

**Why it matters:** easy, reliable charging is key to making EVs practical for everyone, including people without a home charger.

## 5. Governments Are Setting Clear Targets

Many governments offer tax credits or rebates for EVs and have announced dates after which new petrol and diesel cars can no longer be sold. Some rules have been delayed or softened, but the overall policy direction still favours cleaner vehicles.

**Why it matters:** clear rules help carmakers plan and give buyers confidence.

## 6. New Players and Strong Competition

Chinese brands are expanding abroad with affordable, well-equipped models, which puts pressure on established carmakers. Traditional manufacturers are responding with their own new platforms and partnerships.

**Why it matters:** competition usually means better cars at lower prices for buyers.

## 7. Software and Smart Features

Modern EVs receive over-the-air software updates that add features and fix problems without a visit to the dealer. Some can even send power back to a home or the grid, known as vehicle-to-grid or bidirectional charging.

**Why it matters:** cars are becoming connected devices that improve over time.

## In Short

EVs are becoming cheaper, more capable and easier to charge, supported by government policy and fierce competition. Challenges remain, such as charging in rural areas and the sourcing of battery materials, but the shift toward electric driving is well under way.)md";

// Answers kU4b by restating kA4a. The first seven rows follow its sections 1 to 7 in order, from
// sales to software, and the last two, local factories and recycling, are added here. Header and
// delimiter row must keep the same number of cells, three, or the usual markdown table syntax does
// not take the lines as a table.
constexpr std::string_view kA4b = R"md(Here are the key EV trends in a simple table:

| **Trend** | **What’s Happening** | **Why It Matters (Simple Explanation)** |
|---|---|---|
| 📈 Growing sales | More people buy electric cars each year, led by China and Europe | More buyers bring more models and more chargers |
| 💰 Falling prices | Batteries cost less and cheaper models are arriving | EVs become affordable for more families |
| 🔋 Better batteries | New chemistries like LFP, solid-state and sodium-ion | Longer range, faster charging, longer battery life |
| ⚡ More charging | Fast chargers spread along highways and in cities | Charging becomes as easy as filling up |
| 🏛️ Government support | Incentives and dates to phase out petrol cars | Clear rules give buyers and carmakers confidence |
| 🌏 New competitors | Affordable brands expand into new countries | Competition means better cars for less money |
| 📲 Smarter cars | Over-the-air updates and vehicle-to-grid power | Your car keeps improving after you buy it and can even power your home |
| 🏭 Local factories | Carmakers build battery and car plants closer to buyers | Shorter supply chains, local jobs and steadier prices |
| ♻️ Battery recycling | Old batteries are reused for storage or recycled for metals | Less mining and less waste as more EVs age |

In short, electric cars are getting cheaper, better and easier to live with every year. The biggest open questions are charging in rural areas and where battery materials come from, but the overall direction is clear.)md";

// The raw literal is what keeps the LaTeX whole: in an ordinary one "\frac" would start with a
// form feed, "\neq" with a newline and "\text" with a tab. The braces are harmless because this
// text never goes through fmt; used as a format string, "{2a}" would be read as a replacement
// field. The numbers hang together: a = 2, b = 3, c = -2 give 9 + 16 = 25, hence (-3 + 5) / 4 =
// 1/2 and (-3 - 5) / 4 = -2.
constexpr std::string_view kA5a = R"md(## The Quadratic Formula

For any quadratic equation of the form

$$
ax^2 + bx + c = 0, \quad a \neq 0
$$

the solutions are given by the **quadratic formula**:

$$
x = \frac{-b \pm \sqrt{b^2 - 4ac}}{2a}
$$

The expression under the square root, $b^2 - 4ac$, is called the **discriminant**. It tells you how many real solutions there are:

- if $b^2 - 4ac > 0$, there are two different real solutions;
- if $b^2 - 4ac = 0$, there is exactly one real solution;
- if $b^2 - 4ac < 0$, there are no real solutions, only complex ones.

## Solving $2x^2 + 3x - 2 = 0$

### Step 1: Identify the coefficients

$$
a = 2, \quad b = 3, \quad c = -2
$$

### Step 2: Compute the discriminant

$$
b^2 - 4ac = 3^2 - 4(2)(-2) = 9 + 16 = 25
$$

Since $25 > 0$, there are two real solutions.

### Step 3: Apply the formula

$$
x = \frac{-3 \pm \sqrt{25}}{2 \cdot 2} = \frac{-3 \pm 5}{4}
$$

### Step 4: Find both solutions

$$
x_1 = \frac{-3 + 5}{4} = \frac{2}{4} = \frac{1}{2}
$$

$$
x_2 = \frac{-3 - 5}{4} = \frac{-8}{4} = -2
$$

### Step 5: Check the answers

$$
2\left(\tfrac{1}{2}\right)^2 + 3\left(\tfrac{1}{2}\right) - 2 = \tfrac{1}{2} + \tfrac{3}{2} - 2 = 0
$$

## Final Answer

$$
x = \frac{1}{2} \quad \text{or} \quad x = -2
$$)md";

// Solves the same equation as kA5a and must reach the same two answers, so a new equation means
// changing kU5a, kA5a and this text together. The closing claim holds for both roots: 1/2 gives
// 1/2 + 3/2 - 2 = 0, and -2 gives 8 - 6 - 2 = 0.
constexpr std::string_view kA5b = R"md(Sure! Think of the quadratic formula as a recipe that always works.

We have:

$$
2x^2 + 3x - 2 = 0
$$

First, read off the three numbers in front of $x^2$, $x$ and the constant:

$$
a = 2, \quad b = 3, \quad c = -2
$$

Next, find the number under the square root:

$$
3^2 - 4 \cdot 2 \cdot (-2) = 9 + 16 = 25
$$

Its square root is easy:

$$
\sqrt{25} = 5
$$

Now put everything into the recipe:

$$
x = \frac{-3 \pm 5}{4}
$$

The $\pm$ means we do it twice, once adding and once subtracting:

$$
x = \frac{-3 + 5}{4} = \frac{1}{2}
\qquad
x = \frac{-3 - 5}{4} = -2
$$

Plug them back in and both make the left side equal 0, so the two answers are:

$$
x = \frac{1}{2} \text{ and } x = -2
$$)md";

// The plan that kA6b condenses. Each day has the same four bullets, morning, afternoon, evening
// and food, and these become the table's columns, so keep the days alike and in step with the rows
// there.
constexpr std::string_view kA6a = R"md(# 3-Day Kyoto Itinerary

## Day 1: Eastern Kyoto and Gion

- **Morning:** Visit Kiyomizu-dera early to beat the crowds, then stroll down the old lanes of Sannenzaka and Ninenzaka.
- **Afternoon:** Walk to Yasaka Shrine and Maruyama Park, then explore Kennin-ji, Kyoto's oldest Zen temple.
- **Evening:** Wander through Gion and Hanamikoji Street; you may spot a geiko or maiko on her way to an appointment.
- **Food:** Try yudofu (simmered tofu) near Kiyomizu and a kaiseki dinner or casual izakaya in Gion.

## Day 2: Arashiyama and Western Kyoto

- **Morning:** Arrive early at the Arashiyama Bamboo Grove, then visit Tenryu-ji and its garden.
- **Afternoon:** Cross the Togetsukyo Bridge, see the monkeys at Iwatayama Monkey Park, or take the scenic Sagano Romantic Train.
- **Evening:** Head back to the city for dinner in Pontocho Alley along the Kamogawa River.
- **Food:** Sample matcha sweets in Arashiyama and yakitori in Pontocho.

## Day 3: Fushimi Inari and Central Kyoto

- **Morning:** Hike through the thousands of torii gates at Fushimi Inari Taisha; go early for quiet paths.
- **Afternoon:** Visit Kinkaku-ji (the Golden Pavilion), then the rock garden at Ryoan-ji.
- **Evening:** Browse Nishiki Market for snacks and souvenirs, then relax at a local sento (public bath).
- **Food:** Eat street food at Nishiki Market and finish with Kyoto-style ramen.

## Transport Tips

- Buy an **ICOCA card** for trains and buses; just tap in and out.
- Kyoto's **buses** reach most temples, but they get crowded, so combine them with the subway and JR lines.
- The **JR Nara Line** takes you to Fushimi Inari in minutes.
- Rent a **bicycle** for flat central areas; it is cheap and often faster than the bus.
- Walk whenever you can, since many highlights sit close together.)md";

// One row for each day of kA6a, with its sights shortened and a budget column added because kU6b
// asks for one. The text opens directly with the header row, since a raw literal would keep a line
// break placed after its opening parenthesis. The header and the delimiter row both have six cells
// and must stay equal in number.
constexpr std::string_view kA6b = R"md(| Day | Morning | Afternoon | Evening | Food Ideas | Budget Tips |
|---|---|---|---|---|---|
| 1 | Kiyomizu-dera, Sannenzaka | Yasaka Shrine, Kennin-ji | Gion and Hanamikoji | Yudofu, izakaya dinner | Walk between sights instead of taking taxis |
| 2 | Bamboo Grove, Tenryu-ji | Togetsukyo Bridge, Monkey Park | Pontocho Alley | Matcha sweets, yakitori | Visit the Bamboo Grove, which is free |
| 3 | Fushimi Inari Taisha | Kinkaku-ji, Ryoan-ji | Nishiki Market, sento | Market snacks, ramen | Fushimi Inari has no entry fee |

**Extra budget tips:**

- Use a one-day bus and subway pass on busy sightseeing days.
- Eat lunch sets (teishoku), which cost far less than dinner menus.
- Convenience stores sell good, cheap breakfasts and onigiri.
- Stay in a guesthouse or capsule hotel near Kyoto Station.
- Many shrines and gardens are free or charge only a small fee.
- Carry a refillable water bottle; vending machines add up quickly.
- Buy snacks at supermarkets in the evening, when they are discounted.)md";

// Asked word for word in three threads of one conversation, each with a different answer. Sharing
// the constant keeps the three questions identical.
constexpr std::string_view kU1 = "I want to start a small online business with a low budget. Give me ideas.";
// Adjacent literals are joined with nothing between them, so each piece but the last ends in a
// space; without it "coal," and "natural" would run together. The seven energy sources named here
// are the ones both infographic replies describe.
constexpr std::string_view kU2a =
    "Create a clean educational infographic showing where electricity comes from. Include solar, wind, hydro, coal, "
    "natural gas, nuclear, and geothermal. Use icons, a percentage-style layout, a blue and green color palette, and "
    "clear labels.";
// "It" is the infographic of the reply before, so this question only makes sense later in the same
// thread as kU2a. The other follow-ups, kU4b, kU5b and kU6b, lean on their preceding answers in
// the same way.
constexpr std::string_view kU2b = "Make it simpler and more colorful for school students.";
constexpr std::string_view kU3 = "Generate a short cinematic video of a dragon flying over misty mountains at sunrise.";
constexpr std::string_view kU4a =
    "Research the latest major developments in electric vehicles and summarize the key trends for a general audience.";
constexpr std::string_view kU4b = "Put the trends into a table.";
// The dollar signs mark inline math and need no escaping. With no backslash in the text, an
// ordinary literal is enough here, unlike in the answers.
constexpr std::string_view kU5a = "Explain the quadratic formula and solve $2x^2 + 3x - 2 = 0$ step by step using LaTeX.";
constexpr std::string_view kU5b = "Now explain it in a simpler way for a high school student.";
constexpr std::string_view kU6a =
    "Plan a 3-day trip to Kyoto with top attractions, food recommendations, transport tips, and a daily schedule.";
constexpr std::string_view kU6b = "Put it into a table and add budget tips.";

// Only the text half of a reply: media_message adds the picture below it. The last sentence
// therefore leads into the image and should stay last, and the text ends without a line break
// because the helper supplies the gap.
constexpr std::string_view kM2aText = R"md(Absolutely — here is a strong image generation prompt for that infographic:

**Generated image prompt:**

A clean, modern educational infographic titled "Where Does Electricity Come From?", showing seven energy sources — solar, wind, hydro, coal, natural gas, nuclear and geothermal — each with a simple flat icon and a percentage-style bar, arranged in a clear grid on a light background, using a calm blue and green color palette, crisp sans-serif labels and plenty of white space.

**Design notes:**

- Renewable sources grouped on the left, fossil and nuclear on the right
- One consistent icon style and line weight throughout
- Percentages shown as horizontal bars for quick comparison
- High contrast labels that stay readable when printed

Here is the generated infographic.)md";

// Also completed by media_message, with the edited picture. Its seven icons stand for the same
// sources as in kM2aText, from the sun for solar to the hot spring for geothermal, so the two
// replies read as one design revised.
constexpr std::string_view kM2bText = R"md(Got it — I’ll revise it for a younger audience.

**Updated image prompt:**

A bright, playful infographic for school students titled "Where Does Our Electricity Come From?", with big friendly cartoon icons for the sun, wind turbines, a river dam, a coal mine, a gas flame, a nuclear plant and a hot spring, each in its own colorful bubble with a short one-line label and a simple pie-style percentage, on a cheerful rainbow background.

**What changed:**

- Fewer words and bigger, rounder icons
- A brighter, multi-color palette instead of only blue and green
- Simple pie slices in place of detailed bars
- Short labels a young student can read at a glance

Here is the updated infographic version.)md";

// The text half of the video reply, with the player added after its last line. The duration and
// aspect ratio are part of the prose; no code reads them or compares them with the clip.
constexpr std::string_view kM3Text = R"md(Absolutely — here is a refined video generation prompt for a strong cinematic result:

**Video prompt:**

A majestic dragon with iridescent emerald scales glides over a range of misty mountains at sunrise, its wings catching the first golden light; the camera follows in a slow, sweeping aerial shot as clouds drift through the valleys below and warm rays break over the peaks, with a soft, epic atmosphere.

**Suggested output settings:**

- Duration: 5 to 8 seconds
- Aspect ratio: 16:9
- Camera: smooth tracking shot from slightly above and behind the dragon
- Style: cinematic, realistic lighting, gentle motion blur

Generating your video now.)md";

// Joins a reply's text and one media element. `element_format` must hold exactly one "{}" for the
// address, and any literal brace in it would have to be doubled. `host` comes without scheme or
// trailing slash, and `path` starts with a slash.
std::string media_message(std::string_view text, std::string_view element_format, std::string_view host,
                          std::string_view path) {
  // Nothing is put between host and path, so the slash has to come from the path: host "h" and
  // path "/a.jpg" give "h/a.jpg" after the scheme, while "a.jpg" would give "ha.jpg".
  std::string url = fmt::format("https://{}{}", host, path);
  // The blank line makes the element a block of its own; directly under the last sentence,
  // markdown would take it as part of that paragraph. fmt::runtime is needed because the format
  // arrives as a parameter, which fmt cannot check at compile time, so a format that does not fit
  // throws when the set is built. The text is passed as an argument, never as the format, so
  // braces in it stay as written.
  return fmt::format("{}\n\n{}", text, fmt::format(fmt::runtime(element_format), url));
}

// Copies the text, so the message does not depend on the view it was given.
OnboardingMessage user(std::string_view text) { return { MessageRole::User, std::string(text) }; }
// Takes a string by value and moves it in, which spares a copy of what media_message returns. The
// fixed replies need an explicit std::string at the call, as a string_view does not convert to one
// by itself.
OnboardingMessage assistant(std::string text) { return { MessageRole::Assistant, std::move(text) }; }

}  // namespace

// Builds a fresh set on each call, the same for the same host. `host` is used only while the
// function runs and ends up copied into the message texts, so it need not outlive the call;
// create_onboarding_conversations relies on this when it moves the set into a job that runs later
// on the pool.
std::vector<OnboardingConversation> onboarding_conversations(std::string_view host) {
  // The plain raw literal allows the double quotes of the attributes without escapes. Both
  // elements leave one gap, for the address, so media_message can fill either of them.
  constexpr std::string_view kImage = R"(<img src="{}" class="assistant-content" />)";
  constexpr std::string_view kVideo = R"(<video src="{}" class="assistant-content" />)";
  std::vector<OnboardingConversation> set;
  // The braces nest as conversation, list of threads, thread, list of messages. This is the one
  // entry with several threads: three, each a question and an answer. A further alternative goes
  // in beside them at the thread level, while a follow-up would go inside a thread's message list.
  set.push_back({ "Multi-Thread Brainstorming",
                  { { { user(kU1), assistant(std::string(kA1a)) } },
                    { { user(kU1), assistant(std::string(kA1b)) } },
                    { { user(kU1), assistant(std::string(kA1c)) } } } });
  // One thread of four messages, so the revision follows the picture it refers to. The two replies
  // differ in their file as well as their text; swapping the paths would show the edited picture
  // before the user asks for the edit.
  set.push_back({ "Infographic Image Generation",
                  { { { user(kU2a), assistant(media_message(kM2aText, kImage, host, "/quorvel-ai-chat/onboarding/image.jpg")),
                        user(kU2b),
                        assistant(media_message(kM2bText, kImage, host, "/quorvel-ai-chat/onboarding/image_edited.jpg")) } } } });
  // The shortest entry, one question and one reply, and the only one that uses the video element.
  set.push_back({ "Short Video Generation",
                  { { { user(kU3), assistant(media_message(kM3Text, kVideo, host, "/quorvel-ai-chat/onboarding/video.mp4")) } } } });
  // User and assistant take turns within one thread, and the vector's order is the order in which
  // the messages are written. The table must come after the report it sums up.
  set.push_back({ "Search and Answer from Collected Info",
                  { { { user(kU4a), assistant(std::string(kA4a)), user(kU4b), assistant(std::string(kA4b)) } } } });
  set.push_back({ "LaTeX Math Tutor",
                  { { { user(kU5a), assistant(std::string(kA5a)), user(kU5b), assistant(std::string(kA5b)) } } } });
  // Despite the title, these replies are text and a table only; neither goes through
  // media_message, so the host plays no part in them.
  set.push_back({ "Travel Planner with Search + Visuals",
                  { { { user(kU6a), assistant(std::string(kA6a)), user(kU6b), assistant(std::string(kA6b)) } } } });
  // The full set is 6 conversations with 8 threads (3 + 1 + 1 + 1 + 1 + 1) and 24 messages (6 + 4
  // + 2 + 4 + 4 + 4). No conversation or thread is empty.
  return set;
}

}  // namespace quorvel_ai_chat::app::onboarding
