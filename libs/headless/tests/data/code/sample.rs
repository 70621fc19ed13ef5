use std::collections::HashMap;

/// The replies of one thread, by model.
#[derive(Debug, Default)]
pub struct Replies<'a> {
    by_model: HashMap<&'a str, Vec<String>>,
}

impl<'a> Replies<'a> {
    pub fn add(&mut self, model: &'a str, text: impl Into<String>) -> usize {
        let list = self.by_model.entry(model).or_default();
        list.push(text.into());
        list.len()
    }
}

fn main() {
    let mut replies = Replies::default();
    let n = replies.add("gpt", "hello"); // first
    println!("{} reply, ok: {}", n, n == 1 && true);
}
