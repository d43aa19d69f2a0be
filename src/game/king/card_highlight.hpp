#pragma once

#include <memory>
#include <string_view>

#include "engine/math/color.hpp"
#include "engine/scene/node_3d.hpp"
#include "src/game/king/cards/highlight_marking.hpp"

namespace engine {
class Label3D;
class Material;
class MeshInstance3D;
}  // namespace engine

namespace tarku {

class CardSparks;

// The mark a King of the Court card leaves on the player it targets: a
// pulsing ring at his feet seen through bodies, a coloured outline, an icon
// bobbing over his head, a text line and sparks. It lives under the player
// body and only presents. Real time, like every card presentation.
class CardHighlight : public engine::Node3D {
public:
    static constexpr std::string_view NODE_NAME = "CardHighlight";
    static constexpr std::string_view RING_PROGRAM = "card_ring";
    static constexpr float RING_RADIUS = 0.9f;
    static constexpr float RING_LIFT = 0.04f;
    static constexpr float OUTLINE_GROW = 0.03f;
    static constexpr float ICON_HEIGHT = 2.6f;
    static constexpr float LINE_HEIGHT = 2.25f;
    static constexpr float ICON_BOB = 0.06f;
    static constexpr float LABEL_PIXEL = 0.0009f;

    // Sparks only where something is drawn: the default asks the app.
    CardHighlight();
    explicit CardHighlight(bool sparks_enabled);
    ~CardHighlight() override;

    void show_marking(const HighlightMarking& marking);

    engine::MeshInstance3D* ring() const { return _ring; }
    engine::Label3D* icon() const { return _icon; }
    engine::Label3D* line() const { return _line; }
    CardSparks* sparks() const { return _sparks; }
    const std::shared_ptr<engine::Material>& outline() const { return _outline; }
    const HighlightMarking& shown() const { return _last; }

    void process(double delta) override;
    void exit_tree() override;

private:
    engine::Color _color(const HighlightMarking& marking) const;
    void _rebuild_ring(const HighlightMarking& marking);
    void _rebuild_icon(const HighlightMarking& marking);
    void _rebuild_sparks(const HighlightMarking& marking);
    void _set_line(const HighlightMarking& marking);
    void _set_outline(std::shared_ptr<engine::Material> material);
    engine::Label3D* _label(std::string_view name, int size, int outline, float height);
    void _free(engine::Node* node);

    bool _sparks_enabled = false;
    bool _shown_once = false;
    engine::MeshInstance3D* _ring = nullptr;
    engine::Label3D* _icon = nullptr;
    engine::Label3D* _line = nullptr;
    CardSparks* _sparks = nullptr;
    std::shared_ptr<engine::Material> _outline;
    HighlightMarking _last;
    double _clock = 0.0;
};

}  // namespace tarku
