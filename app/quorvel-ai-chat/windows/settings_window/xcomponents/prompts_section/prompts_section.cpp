/*
 * Finds or creates the section's renderer in the element state and, the first time, wires it to a
 * row store and a search field. An edit in the field ends up in the renderer's search_text, and
 * the notify that follows makes the store rebuild its rows; a change of the prompt list leads to
 * the same rebuild. Later renders only wrap the existing renderer in a view.
 */
#include "windows/settings_window/xcomponents/prompts_section/prompts_section.h"

#include "headless/components/element_state_entity.h"
#include "loom/components/any_view_render.h"
#include "windows/settings_window/xcomponents/prompts_section/xrenderer.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section {

using loom::app::App;
using loom::app::Context;
using loom::app::Entity;
using xrenderer::PromptsSectionRenderer;

namespace {

// Replaces all rows from the current list and search text, then notifies, so that whoever observes
// the store learns of the new rows.
void rebuild(PromptStore& store, const Entity<PromptsSectionRenderer>& renderer,
             const models::prompt::xhelper::PromptList& list, Context<PromptStore>& cx) {
  store.rows = prompt_rows(cx.app(), list, renderer.read(cx.app()).search_text);
  cx.notify();
}

}  // namespace

loom::element::AnyElement PromptsSection::render(loom::window::Window& window, App& app) {
  const float inset = m_vertical_inset;
  Entity<PromptsSectionRenderer> renderer = headless::components::named_element_state_entity<PromptsSectionRenderer>(
      m_id, "renderer_entity", window, app, [inset] {
        PromptsSectionRenderer r;
        r.vertical_inset = inset;
        return r;
      });
  // The renderer's prompt_store doubles as the mark that the wiring is done. It is set at the end
  // of this block, so the observers are added once and not again at each render.
  if (!renderer.read(app).prompt_store) {
    auto list = m_prompts;
    Entity<PromptStore> store = headless::components::named_element_state_entity<PromptStore>(
        m_id, "prompt_store_entity", window, app, [&] {
          PromptStore s;
          // The first rows are made here, without a search, because the observers below act only
          // on later changes.
          s.rows = prompt_rows(app, list, std::nullopt);
          s.columns = prompt_columns();
          return s;
        });
    store.update(app, [&](PromptStore& s, Context<PromptStore>& cx) {
      // NOTE: weakly: the renderer holds the store.
      s.subscriptions.push_back(cx.observe(list, [weak = renderer.downgrade(), list](PromptStore& st, auto, Context<PromptStore>& c) {
        if (auto r = weak.upgrade()) rebuild(st, *r, list, c);
      }));
      // Runs on every notify of the renderer. The renderer comes in as an argument, so the closure
      // needs to hold only the list.
      s.subscriptions.push_back(cx.observe(renderer, [list](PromptStore& st, Entity<PromptsSectionRenderer> r, Context<PromptStore>& c) {
        rebuild(st, r, list, c);
      }));
    });
    // Every edit notifies the field's renderer; a changed text is the
    // search change: stored whole and told, without delay.
    auto search_input = headless::components::text_field::new_text_input_renderer(app);
    auto on_search = app.observe(search_input, [weak = renderer.downgrade()](
                                                   Entity<headless::components::text_input::TextInputRenderer> input, App& a) {
      xstd::SharedString text(input.read(a).text());
      (void)weak.update(a, [&](PromptsSectionRenderer& r, Context<PromptsSectionRenderer>& cx) {
        // No stored search counts as the empty text, so a notify that leaves the text as it was
        // stops here and costs no rebuild. Going from "ab" to "" does pass: the empty text is
        // stored and all prompts return.
        if (r.search_text ? r.search_text->view() == text.view() : text.view().empty()) return;
        r.search_text = std::move(text);
        cx.notify();
      });
    });
    renderer.update(app, [&](PromptsSectionRenderer& r, auto&) {
      r.prompt_list = list;
      r.prompt_store = store;
      r.search_input = search_input;
      r.search_subscription = std::move(on_search);
    });
  }
  return loom::components::AnyView::from(renderer).into_element();
}

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section
