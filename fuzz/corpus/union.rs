union U { a: u32, #[allow(dead_code)] b: core::mem::ManuallyDrop<f32> }
