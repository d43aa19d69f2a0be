/*
 * Builds the page once in the constructor and afterwards rewrites texts, visibility and disabled
 * states from the Shop's fields. ready connects to account_changed, which refreshes both halves;
 * process adds a once-a-second refresh of the video half while the page is shown. Buttons and the
 * code field lead to Shop calls, and short messages leave through the notice signal. The Shop is
 * looked up again at each use, and every method that needs it returns quietly when there is none.
 */
#include "src/ui/earn_panel.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/ui/button.hpp"
#include "engine/ui/clipboard.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/vbox_container.hpp"
#include "src/shop/catalog.hpp"
#include "src/shop/client/ads.hpp"
#include "src/shop/client/shop.hpp"
#include "src/shop/shop_text.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

constexpr engine::Color VIDEO_TINT = engine::Color::from_rgb24(0xe8f7ee);
constexpr engine::Color INVITE_TINT = engine::Color::from_rgb24(0xeaf1ff);

// Returns the inner column, not the panel, so callers add their lines under the title. title_label
// may be null when the caller has no use for the title later.
engine::VBoxContainer* tinted_panel(engine::Control* into, std::string name, std::string title,
                                    const engine::Color& tint, engine::Label** title_label) {
    auto* panel = into->make_child<engine::PanelContainer>(std::move(name));
    panel->add_theme_stylebox_override("panel", UiTheme::box(tint, 14.0f));
    auto* column = panel->make_child<engine::VBoxContainer>("Column");
    column->add_theme_constant_override("separation", 8);
    auto* label = column->make_child<engine::Label>("Title", std::move(title));
    label->set_weight(700);
    if (title_label) *title_label = label;
    return column;
}

engine::Label* muted_line(engine::Control* into, std::string name, std::string text = "") {
    auto* label = into->make_child<engine::Label>(std::move(name), std::move(text));
    label->set_theme_type_variation("MutedLabel");
    label->set_autowrap(engine::Label::Wrap::WORD);
    return label;
}

}  // namespace

EarnPanel::EarnPanel() : engine::ScrollContainer("EarnPanel") {
    set_horizontal_scroll_mode(ScrollMode::DISABLED);
    _build();
}

EarnPanel::~EarnPanel() = default;

Shop* EarnPanel::_shop() const { return Shop::of(this); }

void EarnPanel::_build() {
    auto* column = make_child<engine::VBoxContainer>("Column");
    column->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    column->add_theme_constant_override("separation", 14);

    auto* video = tinted_panel(column, "Video", ShopText::fill("Assista um vídeo: +%d moedas", Catalog::AD_COINS),
                               VIDEO_TINT, &_video_title);
    _video_info = muted_line(video, "Info");
    _video_button = video->make_child<engine::Button>("Watch", "Assistir");
    _video_button->set_theme_type_variation("BlueButton");
    _video_button->set_size_flags_horizontal(SIZE_SHRINK_BEGIN);
    _video_button->pressed.connect(this, [this] {
        if (Shop* shop = _shop()) shop->watch_ad();
    });

    auto* invite = tinted_panel(column, "Invite", "Convide amigos", INVITE_TINT, nullptr);
    std::string info = ShopText::fill(
        "O amigo ganha +%d moedas ao entrar pelo seu link (ou com o seu código) e você ganha +%d quando ele "
        "terminar a 1ª partida.",
        Catalog::INVITED_COINS);
    // Each fill puts in one value, so a text with two %d goes through twice: the friend's coins
    // first, then the player's own reward.
    _invite_info = muted_line(invite, "Info", ShopText::fill(info, Catalog::REFERRAL_COINS));
    auto* code_row = invite->make_child<engine::HBoxContainer>("CodeRow");
    _code = code_row->make_child<engine::Label>("Code", "Seu código: ...");
    _code->set_weight(750);
    _code->set_font_size(28);
    _code->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    _copy = code_row->make_child<engine::Button>("Copy", "Copiar link");
    _copy->pressed.connect(this, [this] { copy_link(); });
    _friends = muted_line(invite, "Friends", "Amigos que já jogaram: 0");
    _redeem_row = invite->make_child<engine::HBoxContainer>("RedeemRow");
    _field = _redeem_row->make_child<engine::LineEdit>("Field");
    _field->set_placeholder("Código de quem te convidou");
    _field->set_max_length(int(Catalog::INVITE_CODE_SIZE));
    _field->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    _field->text_submitted.connect(this, [this](const std::string&) { redeem(); });
    _use = _redeem_row->make_child<engine::Button>("Use", "Usar");
    _use->set_theme_type_variation("BlueButton");
    _use->pressed.connect(this, [this] { redeem(); });
    _redeem_row->hide();
}

void EarnPanel::ready() {
    // A second ready must not connect again, or one account change would refresh the page twice.
    // Without a Shop the flag stays false, so a later ready can still connect.
    if (_connected) return;
    Shop* shop = _shop();
    if (!shop) return;
    _connected = true;
    shop->account_changed.connect(this, [this] {
        update_video();
        update_invite();
    });
    update_video();
    update_invite();
}

// 125 gives "2min 05s", 3725 gives "1h 02min" with the seconds dropped, and a negative count is
// treated as 0 and gives "0min 00s".
std::string EarnPanel::duration(int64_t seconds) {
    int64_t s = std::max<int64_t>(0, seconds);
    int64_t h = s / 3600, m = (s % 3600) / 60;
    char buffer[64];
    if (h > 0)
        std::snprintf(buffer, sizeof buffer, "%lldh %02lldmin", (long long)h, (long long)m);
    else
        std::snprintf(buffer, sizeof buffer, "%lldmin %02llds", (long long)m, (long long)(s % 60));
    return buffer;
}

void EarnPanel::update_video() {
    Shop* shop = _shop();
    if (!shop) return;
    if (!shop->ads || !shop->ads->available) {
        _video_info->set_text("Os vídeos com moedas são no app do celular.");
        _video_button->hide();
        return;
    }
    // Undoes the hide above from an earlier call, in case ads have become available since.
    _video_button->show();
    _video_button->set_disabled(!shop->can_watch_ad());
    // The first match wins: a video being watched hides the other states, and a used-up allowance
    // is told before a video that is still loading.
    if (shop->watching_ad)
        _video_button->set_text("Vendo...");
    else if (shop->ads_remaining() <= 0)
        _video_button->set_text("Volte depois");
    else if (!shop->ads->loaded)
        _video_button->set_text("Carregando...");
    else
        _video_button->set_text("Assistir");
    std::string info = ShopText::fill(ShopText::fill("%d de %d vídeos disponíveis", shop->ads_remaining()),
                                      Catalog::ADS_PER_PERIOD);
    int64_t now = Shop::now();
    // ads_at is compared with now in seconds; once it has passed, the renewal text is left out
    // instead of counting below zero.
    if (shop->ads_at > now) info += " · renova em " + duration(shop->ads_at - now);
    _video_info->set_text(info);
}

void EarnPanel::update_invite() {
    Shop* shop = _shop();
    if (!shop) return;
    _code->set_text("Seu código: " + (shop->invite_code.empty() ? std::string("...") : shop->invite_code));
    _friends->set_text(ShopText::fill("Amigos que já jogaram: %d", std::max<int64_t>(0, shop->friends)));
    _redeem_row->set_visible(shop->can_redeem_invite);
}

void EarnPanel::copy_link() {
    Shop* shop = _shop();
    if (!shop) return;
    std::string link = shop->invite_link();
    // Without a link there is nothing to share: the clipboard keeps what it had and no notice is
    // sent.
    if (link.empty()) return;
    engine::Clipboard::set(ShopText::fill(ShopText::fill(INVITE_MESSAGE, Catalog::INVITED_COINS), link));
    notice.emit("Link copiado! Mande para os amigos.");
}

void EarnPanel::redeem() {
    Shop* shop = _shop();
    if (!shop) return;
    std::string code = ShopText::normalize_code(_field->text());
    int64_t letters = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes have 10 as their top bits and are
    // skipped. A two-byte letter such as é adds 1, not 2, so the notice below fits what the player
    // sees.
    for (char c : code) letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    if (letters != Catalog::INVITE_CODE_SIZE) {
        notice.emit(ShopText::fill("O código tem %d letras e números.", Catalog::INVITE_CODE_SIZE));
        return;
    }
    _field->release_focus();
    shop->redeem_invite(code);
}

void EarnPanel::process(double delta) {
    if (!is_visible_in_tree()) return;
    _clock += delta;
    // Time adds up only while the page is visible. At 1 second the renewal countdown is redrawn
    // and the clock restarts from 0; the invite half has no countdown and waits for
    // account_changed.
    if (_clock < 1.0) return;
    _clock = 0.0;
    update_video();
}

}  // namespace tarku
