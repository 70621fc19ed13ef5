/*
 * Holds the Replicate catalogue as two constant tables, one for image models and one for video
 * models, and exposes each in two ways. The CatalogTraits specialisations hand out the raw rows as
 * spans, and replicate::image_models() and replicate::video_models() turn to catalog_list() for
 * ModelEntry lists. The traits also supply each table's size, so a model is added by changing the
 * table and that size together. built_in_models() joins the two lists for the Replicate kind,
 * images first.
 */
#include "ai/provider/replicate/models.h"

#include <array>

namespace ai::provider {

namespace {

// Each row gives a name, the "owner/name" id, the display name, a description, and the input and
// output modalities as bit masks. Masks are joined with |, so Text | Image means that the model
// takes both. In this table the two FLUX Fill rows and the two FLUX 2 rows accept images as well
// as text; the others take text alone, and every row outputs Image. The array length comes from
// the traits: one row too many does not compile, whereas one too few does, which is why the
// assertion after the table exists.
constexpr std::array<MediaModelRow, CatalogTraits<replicate::ReplicateImageModel>::size> kReplicateImageModelRows {{
    {"BlackForestLabsFlux1_1Pro", "black-forest-labs/flux-1.1-pro", "FLUX 1.1 Pro",
     "Faster, better FLUX Pro. Text-to-image model with excellent prompt adherence, output quality, and diverse image generation capabilities.",
     modality_bits::Text, modality_bits::Image},
    {"BlackForestLabsFlux1_1ProUltra", "black-forest-labs/flux-1.1-pro-ultra", "FLUX 1.1 Pro Ultra",
     "FLUX 1.1 Pro with ultra-high resolution support up to 4 megapixels.",
     modality_bits::Text, modality_bits::Image},
    {"BlackForestLabsFluxDev", "black-forest-labs/flux-dev", "FLUX Dev",
     "FLUX Dev is a 12 billion parameter rectified flow transformer for text-to-image generation.",
     modality_bits::Text, modality_bits::Image},
    {"BlackForestLabsFluxPro", "black-forest-labs/flux-pro", "FLUX Pro",
     "FLUX Pro is state-of-the-art image generation with top-of-the-line prompt following, visual quality, image detail, and output diversity.",
     modality_bits::Text, modality_bits::Image},
    {"BlackForestLabsFluxSchnell", "black-forest-labs/flux-schnell", "FLUX Schnell",
     "The fastest image generation model tailored for local development and personal use.",
     modality_bits::Text, modality_bits::Image},
    {"BlackForestLabsFluxFillPro", "black-forest-labs/flux-fill-pro", "FLUX Fill Pro",
     "FLUX Fill Pro is a professional inpainting model for seamlessly filling masked regions of images.",
     modality_bits::Text | modality_bits::Image, modality_bits::Image},
    {"BlackForestLabsFluxFillDev", "black-forest-labs/flux-fill-dev", "FLUX Fill Dev",
     "FLUX Fill Dev is an open-weight inpainting model for seamlessly filling masked regions of images.",
     modality_bits::Text | modality_bits::Image, modality_bits::Image},
    {"BlackForestLabsFlux2Pro", "black-forest-labs/flux-2-pro", "FLUX 2 Pro",
     "FLUX 2 Pro supports up to 8 reference images for style transfer and identity-consistent generation.",
     modality_bits::Text | modality_bits::Image, modality_bits::Image},
    {"BlackForestLabsFlux2Dev", "black-forest-labs/flux-2-dev", "FLUX 2 Dev",
     "FLUX 2 Dev open-weight model with support for up to 8 reference images.",
     modality_bits::Text | modality_bits::Image, modality_bits::Image},
    {"BytedanceSdxlLightning4step", "bytedance/sdxl-lightning-4step", "SDXL Lightning 4-Step",
     "ByteDance SDXL Lightning generates high-quality images in just 4 diffusion steps for near-instant results.",
     modality_bits::Text, modality_bits::Image},
    {"FofrAuraFlow", "fofr/aura-flow", "Aura Flow",
     "AuraFlow is a flow-based text-to-image model producing high-quality artistic images.",
     modality_bits::Text, modality_bits::Image},
    {"FofrLatentConsistencyModel", "fofr/latent-consistency-model", "Latent Consistency Model",
     "Latent Consistency Model enables fast high-resolution image synthesis with very few inference steps.",
     modality_bits::Text, modality_bits::Image},
    {"FofrRealvisxlV3MultiControlnetLora", "fofr/realvisxl-v3-multi-controlnet-lora", "RealVisXL v3 Multi ControlNet LoRA",
     "RealVisXL v3 with multi-ControlNet and LoRA support for photorealistic image generation with fine-grained control.",
     modality_bits::Text, modality_bits::Image},
    {"FofrSdxlEmoji", "fofr/sdxl-emoji", "SDXL Emoji",
     "An SDXL fine-tune specialised in generating emoji-style images from text prompts.",
     modality_bits::Text, modality_bits::Image},
    {"FofrSdxlMultiControlnetLora", "fofr/sdxl-multi-controlnet-lora", "SDXL Multi ControlNet LoRA",
     "SDXL with multi-ControlNet and LoRA support for versatile controlled image generation.",
     modality_bits::Text, modality_bits::Image},
    {"IdeogramAiIdeogramV2", "ideogram-ai/ideogram-v2", "Ideogram v2",
     "Ideogram v2 excels at generating realistic images with excellent text rendering capabilities.",
     modality_bits::Text, modality_bits::Image},
    {"IdeogramAiIdeogramV2Turbo", "ideogram-ai/ideogram-v2-turbo", "Ideogram v2 Turbo",
     "A faster version of Ideogram v2 with strong text rendering capabilities.",
     modality_bits::Text, modality_bits::Image},
    {"LucatacoDreamshaperXlTurbo", "lucataco/dreamshaper-xl-turbo", "DreamShaper XL Turbo",
     "DreamShaper XL Turbo generates high-quality artistic and realistic images with accelerated inference.",
     modality_bits::Text, modality_bits::Image},
    {"LucatacoOpenDalleV1_1", "lucataco/open-dalle-v1.1", "Open DALL-E v1.1",
     "Open DALL-E v1.1 is an open-source text-to-image model offering diverse and creative image generation.",
     modality_bits::Text, modality_bits::Image},
    {"LucatacoRealvisxlV2_0", "lucataco/realvisxl-v2.0", "RealVisXL v2.0",
     "RealVisXL v2.0 is a photorealistic SDXL model fine-tuned for high-fidelity real-world imagery.",
     modality_bits::Text, modality_bits::Image},
    {"LucatacoRealvisxl2Lcm", "lucataco/realvisxl2-lcm", "RealVisXL 2 LCM",
     "RealVisXL 2 with Latent Consistency Model for fast photorealistic image generation.",
     modality_bits::Text, modality_bits::Image},
    {"LumaPhoton", "luma/photon", "Luma Photon",
     "Luma Photon is a high-quality text-to-image model optimised for photorealism.",
     modality_bits::Text, modality_bits::Image},
    {"LumaPhotonFlash", "luma/photon-flash", "Luma Photon Flash",
     "A faster variant of Luma Photon for rapid photorealistic image generation.",
     modality_bits::Text, modality_bits::Image},
    {"NvidiaSana", "nvidia/sana", "NVIDIA Sana",
     "NVIDIA Sana is a high-efficiency text-to-image model delivering fast and high-resolution image generation.",
     modality_bits::Text, modality_bits::Image},
    {"PlaygroundaiPlaygroundV2_5_1024pxAesthetic", "playgroundai/playground-v2.5-1024px-aesthetic", "Playground v2.5 1024px Aesthetic",
     "Playground v2.5 is an aesthetic-focused model generating high-quality 1024px images with strong visual appeal.",
     modality_bits::Text, modality_bits::Image},
    {"RecraftAiRecraftV3", "recraft-ai/recraft-v3", "Recraft v3",
     "Recraft v3 is a state-of-the-art image generation model with high coherence and visual fidelity.",
     modality_bits::Text, modality_bits::Image},
    {"RecraftAiRecraftV3Svg", "recraft-ai/recraft-v3-svg", "Recraft v3 SVG",
     "Recraft v3 SVG generates scalable vector graphics from text prompts with clean and editable output.",
     modality_bits::Text, modality_bits::Image},
    {"StabilityAiStableDiffusion3_5Large", "stability-ai/stable-diffusion-3.5-large", "Stable Diffusion 3.5 Large",
     "Stability AI's high-resolution text-to-image model with improved composition and prompt adherence.",
     modality_bits::Text, modality_bits::Image},
    {"StabilityAiStableDiffusion3_5LargeTurbo", "stability-ai/stable-diffusion-3.5-large-turbo", "Stable Diffusion 3.5 Large Turbo",
     "A distilled version of Stable Diffusion 3.5 Large for faster generation.",
     modality_bits::Text, modality_bits::Image},
    {"StabilityAiStableDiffusion3_5Medium", "stability-ai/stable-diffusion-3.5-medium", "Stable Diffusion 3.5 Medium",
     "A mid-size Stable Diffusion 3.5 model balancing quality and speed.",
     modality_bits::Text, modality_bits::Image},
    {"TstramerMaterialDiffusion", "tstramer/material-diffusion", "Material Diffusion",
     "Material Diffusion generates seamless PBR material textures from text descriptions for 3D rendering workflows.",
     modality_bits::Text, modality_bits::Image},
}};
// An array initialised with fewer rows than its length fills the rest with empty rows, and these
// gather at the end wherever a row was left out. Looking at the last row is therefore enough: if
// the traits' size went up by one without a new row, back().id would be empty and the build would
// stop here.
static_assert(!kReplicateImageModelRows.back().id.empty(), "every row is filled");

// The inputs differ from row to row here: both MiniMax rows take text and images, while Stable
// Video Diffusion takes an image only, so a text-only prompt does not match its mask. Two ids
// carry a version after a colon, the form that split_model_id() takes apart for image requests.
// The part before the colon in the second row equals the whole id of the first, so comparing ids
// without their suffix would make these two entries one.
constexpr std::array<MediaModelRow, CatalogTraits<replicate::ReplicateVideoModel>::size> kReplicateVideoModelRows {{
    {"MinimaxVideo01", "minimax/video-01", "MiniMax Video-01",
     "MiniMax video generation model that produces high-quality videos from text or image prompts.",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
    {"MinimaxVideo01Versioned", "minimax/video-01:6c1e4171-288a-4ca2-a738-894f0e87699d", "MiniMax Video-01 (Versioned)",
     "Pinned versioned release of MiniMax Video-01 for reproducible video generation.",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
    {"StabilityAiStableVideoDiffusion", "stability-ai/stable-video-diffusion:3f0457e4619daac51203dedb472816fd4af51f3149fa7a9e0b5ffcf1b8172438", "Stable Video Diffusion",
     "Stability AI's image-to-video model that animates a source image into a short video clip.",
     modality_bits::Image, modality_bits::Video},
}};
// The same guard for the video table, needed separately because its length comes from a different
// traits specialisation.
static_assert(!kReplicateVideoModelRows.back().id.empty(), "every row is filled");

}  // namespace

// The table has static storage, so the span stays valid for the whole run and the caller owns
// nothing. The table's name is local to this source, which makes rows() the way for other code to
// reach the raw rows; it must stay outside the unnamed namespace, as it defines a member of a
// specialisation in ai::provider.
std::span<const MediaModelRow> CatalogTraits<replicate::ReplicateImageModel>::rows() { return kReplicateImageModelRows; }

// Image and video rows share the type MediaModelRow, so the compiler would not notice if the two
// tables were exchanged here; only the output masks would show it.
std::span<const MediaModelRow> CatalogTraits<replicate::ReplicateVideoModel>::rows() { return kReplicateVideoModelRows; }

// The list is returned by value, so built_in_models() can take it over as the start of its result
// and append to it without touching the constant table.
std::vector<ModelEntry> replicate::image_models() { return catalog_list<replicate::ReplicateImageModel>(); }

// The template argument alone selects the video rows; built_in_models() places this list behind
// the image models.
std::vector<ModelEntry> replicate::video_models() { return catalog_list<replicate::ReplicateVideoModel>(); }

}  // namespace ai::provider
