//! Splits a list of tasks into done and pending ones.
use std::collections::HashMap;
use std::fmt;

/// One task with a title and a state.
#[derive(Debug, Clone, PartialEq)]
pub struct Task {
    title: String,
    done: bool,
}

impl fmt::Display for Task {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        let mark = if self.done { 'x' } else { ' ' };
        write!(f, "[{}] {}", mark, self.title)
    }
}

fn split(tasks: Vec<Task>) -> HashMap<bool, Vec<Task>> {
    let mut groups: HashMap<bool, Vec<Task>> = HashMap::new();
    for task in tasks {
        groups.entry(task.done).or_default().push(task);
    }
    groups
}

fn main() {
    let tasks = vec![
        Task { title: "write docs".to_string(), done: true },
        Task { title: String::from("ship"), done: false },
    ];
    let limit: u32 = 1_000;
    let message = "tasks
        split by state";
    let groups = split(tasks);
    /* counts /* nested */ per group */
    println!("{} {:?} {}", message, groups.get(&true).map(|v| v.len()), limit);
    assert!(groups.len() <= 2, "at most two groups\n");
}

fn pick<'de, 'a>(x: &'de str, _y: &'a str) -> &'de str {
    let smile = '\u{1F600}';
    let newline = '\n';
    x
}
